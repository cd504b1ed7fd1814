#pragma once

// The converters of saved content: HTML, style sheets, scripts and manifests. Each visits the
// references the link extraction would follow, at the same places, and records their
// local form as replacements; embedded texts (style and script blocks, event attributes,
// markup inside script strings) are converted in a record of their own and replace their
// old text as a whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxSavedCopy;
class TkxScriptCandidates;
struct TkxSavedRecordFacts;

// The conversion of one content: a whole file or one embedded text.
struct TkxFixContentToDisk_Data {
  struct Replacement {
    std::size_t Position = 0;  // 0-based, in the content as it was read
    std::size_t OldLength = 0;
    std::string NewText;
  };

  // The file was saved re-encoded as UTF-8 and a declared character set still has to say so.
  bool ReEncoded = false;
  // UTF-8 (2) for a Unicode page, else the page's own code.
  uint8_t Charset = 0;
  const TkxSavedRecordFacts* Record = nullptr;
  std::string PageAddress;  // the whole address of the file: references resolve against it
  std::string BaseAddress;  // from <base href>, empty when none
  std::string_view Content;
  // While the extended script patterns run: only texts that look like addresses count.
  bool CandidatesOnly = false;
  std::vector<Replacement> Replacements;

  // A record for a text embedded at `position` of this one.
  TkxFixContentToDisk_Data Embedded(std::string_view text) const;
  // Records a replacement; one equal to the old text changes nothing.
  void Replace(std::size_t position, std::string_view old_text, std::string new_text);
  // The content with every replacement made, in position order.
  std::string Result() const;
  // The same as the pieces it is made of, in order: views of the content and of the
  // replacements, valid while this record and the content are.
  std::vector<std::string_view> Pieces() const;
};

void ConvertHtmlLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data);
void ConvertManifestLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data);
void ConvertStyleSheetLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data);
// `found_strings`, when given, are the strings of data.Content's statements that the
// script search found to rewrite: the statements are not searched again. Of another
// host's script only the module specifiers are rewritten, as
// only they were followed; a guess without a copy keeps its text.
void ConvertScriptLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data,
                        const TkxScriptCandidates* found_strings = nullptr);

}  // namespace velmora
