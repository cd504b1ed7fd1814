/*
 * Compares two scans' response facts address by address and sorts each address into new, changed,
 * unchanged, gone or failed. CompareScans walks both address-ordered entry maps together in one
 * merge. Each address seen in the current scan goes through Classify, and each result is stored by
 * a lambda that copies the facts without their headers and bumps that kind's counter.
 * ChangeReportCounts then turns the counters into one line of text, through AddressChangeName,
 * whose table must follow the enum's order.
 */
#include "sitedata/change_report.h"

namespace velmora {
namespace {

// Any 2xx or 3xx code counts as an answer. Anything else, code 0 included, does not.
bool Answered(int code) {
  return code >= 200 && code < 400;
}

bool GoneCode(int code) {
  return code == 404 || code == 410;
}

// The order of tests decides overlaps. Gone is tested before Failed, so old 200 and now 410 gives
// Gone, while old 301 and now 404 gives Failed, because was_ok needs an old 2xx. An old 500
// followed by a 200 counts as New.
TkxAddressChange Classify(const TkxResponseFacts* old, const TkxResponseFacts& now) {
  const bool was_ok = old != nullptr && old->Code >= 200 && old->Code < 300;
  if (GoneCode(now.Code) && was_ok) return TkxAddressChange::Gone;
  if (!Answered(now.Code)) return TkxAddressChange::Failed;
  if (old == nullptr || !Answered(old->Code)) return TkxAddressChange::New;
  if (old->Code != now.Code) return TkxAddressChange::Changed;
  // Hashes decide only when both sides have one. If either is missing, size and last-modified time
  // are compared instead.
  if (!old->ContentHash.empty() && !now.ContentHash.empty()) {
    return old->ContentHash == now.ContentHash ? TkxAddressChange::Unchanged : TkxAddressChange::Changed;
  }
  const bool same = old->Size == now.Size && old->LastModified == now.LastModified;
  return same ? TkxAddressChange::Unchanged : TkxAddressChange::Changed;
}

}  // namespace

std::string_view AddressChangeName(TkxAddressChange change) {
  // The table is indexed by the enum's value, so its order must match the enum's declaration.
  static constexpr std::string_view kNames[kAddressChangeCount] = {"new", "changed", "unchanged", "gone", "failed"};
  return kNames[static_cast<std::size_t>(change)];
}

TkxChangeReport CompareScans(const TkxResponseFactsTable& previous, const TkxResponseFactsTable& current,
                             bool complete) {
  const auto old_entries = previous.Entries();
  const auto new_entries = current.Entries();
  TkxChangeReport report;
  // The side that is missing gets default facts (code 0). The counter bumped is the one at the
  // change's own index.
  auto add = [&report](const std::string& address, TkxAddressChange change, const TkxResponseFacts* old,
                       const TkxResponseFacts* now) {
    TkxAddressChangeEntry entry{address, change, old != nullptr ? *old : TkxResponseFacts{},
                                now != nullptr ? *now : TkxResponseFacts{}};
    // The header text is no part of a report.
    entry.Old.Headers.clear();
    entry.New.Headers.clear();
    report.Entries.push_back(std::move(entry));
    ++report.Counts[static_cast<std::size_t>(change)];
  };
  // Both maps are ordered by address: one merge walk gives the report in that order.
  auto old_it = old_entries.begin();
  auto new_it = new_entries.begin();
  // take_old means only old entries remain or the old address sorts first; take_new is the mirror
  // case; neither means the addresses are equal. For example, old {a, c} and new {b, c} give a as
  // old only, b as new only, and c as both.
  while (old_it != old_entries.end() || new_it != new_entries.end()) {
    const bool take_old = new_it == new_entries.end() || (old_it != old_entries.end() && old_it->first < new_it->first);
    const bool take_new = old_it == old_entries.end() || (new_it != new_entries.end() && new_it->first < old_it->first);
    if (take_old) {
      // Old-only addresses are reported only after a complete scan and only if they answered 2xx.
      // Any other old-only address is neither listed nor counted.
      if (complete && old_it->second.Code >= 200 && old_it->second.Code < 300) {
        add(old_it->first, TkxAddressChange::Gone, &old_it->second, nullptr);
      }
      ++old_it;
    } else if (take_new) {
      // With no old facts, Classify can give only Failed, for a non-answer, or New.
      add(new_it->first, Classify(nullptr, new_it->second), nullptr, &new_it->second);
      ++new_it;
    } else {
      add(new_it->first, Classify(&old_it->second, new_it->second), &old_it->second, &new_it->second);
      ++old_it;
      ++new_it;
    }
  }
  return report;
}

std::string ChangeReportCounts(const TkxChangeReport& report) {
  std::string text;
  for (std::size_t i = 0; i < kAddressChangeCount; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(report.Counts[i]) + " " + std::string(AddressChangeName(static_cast<TkxAddressChange>(i)));
  }
  return text;
}

}  // namespace velmora
