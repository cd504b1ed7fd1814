/*
 * Maps data-file element names to DataFileElement values and back. It also holds the tables of
 * crawl-state flag elements and relation blocks that the readers use. kNames rows line up by
 * position with enum values, with None first. Each element has a long name, and some also have a
 * short one that fast files use. Looking up a name goes through a hash table built on first use
 * from both spellings, so either one finds the element.
 */
#include "sitedata/data_file_names.h"

#include <array>
#include <cstddef>

namespace velmora {
namespace {

struct NamePair {
  std::string_view Long;
  std::string_view Short;
};

constexpr std::size_t kElementCount = static_cast<std::size_t>(DataFileElement::Count_);

// Rows are matched to enum values by position only. Inserting or moving an enum value without
// moving its row mislabels every later element.
constexpr std::array<NamePair, kElementCount> kNames = {{
    {"", ""},
    {"allheaderstext", "allht"},
    {"responsecode", "recode"},
    {"responsetimeouter", "reto"},
    {"downloadtimeouter", "doto"},
    {"sizeexpected", "sizeex"},
    {"sizeconfirmed", "sizeco"},
    {"lastmodified", "lastmo"},
    {"revisitaftermins", "revmins"},
    {"linkstotalall", "lksta"},
    {"linkstotalto", "lkstt"},
    {"linkstolist", "lkstl"},
    {"linkstoitem", "lksti"},
    {"linkstotalallextern", "lkstae"},
    {"linkstotaltoextern", "lkstte"},
    {"linkstolistextern", "lkstle"},
    {"linkstoitemextern", "lkstie"},
    {"linkedtotalall", "lnkta"},
    {"linkedtotalfrom", "lnktf"},
    {"linkedfromlist", "lnkfl"},
    {"linkedfromitem", "lnkfi"},
    {"sourcestotalall", "scsta"},
    {"sourcestotalto", "scstt"},
    {"sourcestolist", "scstl"},
    {"sourcestoitem", "scsti"},
    {"sourcestotalallextern", "scstae"},
    {"sourcestotaltoextern", "scstte"},
    {"sourcestolistextern", "scstle"},
    {"sourcestoitemextern", "scstie"},
    {"sourcedtotalall", "srcta"},
    {"sourcedtotalfrom", "srctf"},
    {"sourcedfromlist", "srcfl"},
    {"sourcedfromitem", "srcfi"},
    {"redirectedtotalall", "redta"},
    {"redirectedtotalfrom", "redtf"},
    {"redirectedfromlist", "redfl"},
    {"redirectedfromitem", "redfi"},
    {"importancescore", "impsco"},
    {"importancescorescaled", "impscosca"},
    {"changefreqscorescaled", "chgscosca"},
    {"summaryfoundall", "sumfa"},
    {"summaryfoundlist", "sumfl"},
    {"summaryfounditem", "sumfi"},
    {"summaryfounditemisdir", "sumfiis"},
    {"summaryfounditemextreal", "sumfier"},
    {"summaryfounditemextkind", "sumfiek"},
    {"summaryfounditemresponsecode", "sumfirc"},
    {"summaryfounditemcount", "sumfic"},
    {"data", ""},
    {"meta", ""},
    {"version", ""},
    {"fast", ""},
    {"dataexrefs", ""},
    {"dataexsres", ""},
    {"structure", ""},
    {"kidi", ""},
    {"rootpath", ""},
    {"totals", ""},
    {"linked", ""},
    {"allpagesto", ""},
    {"minpagesto", ""},
    {"maxpagesto", ""},
    {"allrefersto", ""},
    {"minrefersto", ""},
    {"maxrefersto", ""},
    {"items", ""},
    {"item", ""},
    {"imd", ""},
    {"kid", ""},
    {"title", ""},
    {"desc", ""},
    {"keys", ""},
    {"seastrs", ""},
    {"pathroot", ""},
    {"pathrela", ""},
    {"realext", ""},
    {"kindext", ""},
    {"valerrs", ""},
    {"valerrscss", ""},
    {"valerrsspl", ""},
    {"charset", ""},
    {"mime", ""},
    {"lc", ""},
    {"redtoi", ""},
    {"fs_ar", ""},
    {"fs_as", ""},
    {"fs_af", ""},
    {"fs_aic", ""},
    {"fs_air", ""},
    {"fs_rf", ""},
    {"fs_dni", ""},
    {"fs_dnf", ""},
    {"fs_sc", ""},
    {"fs_dif", ""},
    {"fs_mrr", ""},
    {"fs_nlf", ""},
    {"fs_ncf", ""},
    {"fs_sm", ""},
}};

// When the reader finds one of these elements set true, it ORs the element's bit into the record's
// crawl state.
constexpr std::array<DataFileFlagElement, 14> kFlags = {{
    {DataFileElement::FlagAr, 0x2},
    {DataFileElement::FlagAs, 0x4},
    {DataFileElement::FlagAf, 0x8},
    {DataFileElement::FlagAic, 0x10},
    {DataFileElement::FlagAir, 0x20},
    {DataFileElement::FlagRf, 0x200},
    {DataFileElement::FlagDni, 0x400},
    {DataFileElement::FlagDnf, 0x800},
    {DataFileElement::FlagSc, 0x1000},
    {DataFileElement::FlagDif, 0x4000},
    {DataFileElement::FlagMrr, 0x2000},
    {DataFileElement::FlagNlf, 0x8000},
    {DataFileElement::FlagNcf, 0x10000},
    {DataFileElement::FlagSm, 0x100000, true},  // listed in the site's sitemap
}};

using E = DataFileElement;
// Each row gives a kind, then its count, list and entry elements, in that field order.
constexpr std::array<DataFileRelationBlock, 7> kBlocks = {{
    {UriRelationKind::LinksTo, E::LinksTotalTo, E::LinksToList, E::LinksToItem},
    {UriRelationKind::LinksToExtern, E::LinksTotalToExtern, E::LinksToListExtern, E::LinksToItemExtern},
    {UriRelationKind::SourcesTo, E::SourcesTotalTo, E::SourcesToList, E::SourcesToItem},
    {UriRelationKind::SourcesToExtern, E::SourcesTotalToExtern, E::SourcesToListExtern, E::SourcesToItemExtern},
    {UriRelationKind::LinkedFrom, E::LinkedTotalFrom, E::LinkedFromList, E::LinkedFromItem},
    {UriRelationKind::SourcedFrom, E::SourcedTotalFrom, E::SourcedFromList, E::SourcedFromItem},
    {UriRelationKind::RedirectedFrom, E::RedirectedTotalFrom, E::RedirectedFromList, E::RedirectedFromItem},
}};

// Open addressing over a power-of-two table; built once, read by the one thread that
// handles the data files (and safely by any other: it is never changed afterwards).
class NameIndex {
 public:
  // Starting at 1 leaves None out. Elements with no short name are inserted once.
  NameIndex() {
    for (std::size_t e = 1; e < kElementCount; ++e) {
      Insert(kNames[e].Long, static_cast<DataFileElement>(e));
      if (!kNames[e].Short.empty()) Insert(kNames[e].Short, static_cast<DataFileElement>(e));
    }
  }

  DataFileElement Find(std::string_view name) const {
    // Probing goes forward, wrapping through the mask, until it finds the name or an empty slot.
    // There are fewer names than slots, so an empty slot is always reached.
    for (std::size_t slot = Hash(name);; slot = (slot + 1) & kMask) {
      const Slot& s = slots_[slot];
      if (s.Element == DataFileElement::None) return DataFileElement::None;
      if (s.Name == name) return s.Element;
    }
  }

 private:
  static constexpr std::size_t kSize = 512;
  static constexpr std::size_t kMask = kSize - 1;
  struct Slot {
    std::string_view Name;
    DataFileElement Element = DataFileElement::None;
  };

  // FNV-1a over the bytes, with the high bits folded in before masking to the table's 9 bits.
  static std::size_t Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return (h ^ (h >> 15)) & kMask;
  }

  // Duplicates are not checked for. A name inserted twice is found under its first element.
  void Insert(std::string_view name, DataFileElement element) {
    std::size_t slot = Hash(name);
    while (slots_[slot].Element != DataFileElement::None) slot = (slot + 1) & kMask;
    slots_[slot] = {name, element};
  }

  std::array<Slot, kSize> slots_{};
};

}  // namespace

std::string_view DataFileElementName(DataFileElement element, bool fast) {
  const NamePair& pair = kNames[static_cast<std::size_t>(element)];
  // Fast files use the short name when there is one. ResponseCode gives "recode" when fast and
  // "responsecode" otherwise, while Item gives "item" either way.
  return fast && !pair.Short.empty() ? pair.Short : pair.Long;
}

DataFileElement FindDataFileElement(std::string_view name) {
  // A function-local static is built on the first call, and the language makes that initialization
  // happen once even across threads.
  static const NameIndex index;
  return index.Find(name);
}

std::span<const DataFileFlagElement> DataFileFlagElements() {
  return kFlags;
}

std::span<const DataFileRelationBlock> DataFileRelationBlocks() {
  return kBlocks;
}

// Any of a block's three elements maps to the block, so callers compare the element themselves to
// tell which one they have.
const DataFileRelationBlock* FindDataFileBlock(DataFileElement element) {
  for (const DataFileRelationBlock& block : kBlocks) {
    if (block.CountElement == element || block.ListElement == element || block.EntryElement == element) {
      return &block;
    }
  }
  return nullptr;
}

}  // namespace velmora
