/*
 * Scores every record of a list: ComputeImportance resets all raw scores, spreads link value onto
 * the linked records, then log-scales the results and normalises them to 0..10, keeping the factor
 * in the box. ComputeChangeFrequency starts from ImportanceScoreScaled, so it only gives
 * meaningful values after ComputeImportance has run. RescaleImportance reuses the stored factor
 * for a single record. Null records are skipped everywhere.
 */
#include "sitedata/score.h"

#include <cmath>
#include <cstdint>

#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

// Below this magnitude a 32-bit float counts as zero.
constexpr double kFloatZero = 1.5e-45;

// Each step is rounded to the record's 32-bit float, as the stored scores are.
void AddScore(TkxUriInfo& record, long double amount) {
  // Each sum is rounded to float, so the result can depend slightly on the order of the additions.
  record.ImportanceScore = static_cast<float>(static_cast<long double>(record.ImportanceScore) + amount);
}

// Which of the day ranges ..1, 2..7, 8..14, 15..30, 31.. holds `days`.
int DayBand(double days) {
  // A negative age, such as a modification after LastScanUpdate, also falls in band 0.
  if (days <= 1) return 0;
  if (days <= 7) return 1;
  if (days <= 14) return 2;
  return days <= 30 ? 3 : 4;
}

void Multiply(float& value, double factor) {
  value = static_cast<float>(static_cast<long double>(value) * factor);
}

}  // namespace

// n = 0 gives 0, 1 gives 1, 2 gives 1 + sqrt(1.5)/2 ≈ 1.612 and 3 gives ≈ 1.997, against 2 and 3
// without reduction.
long double ReducedLinkWeight(unsigned n) {
  long double weight = n == 0 ? 0 : 1;
  for (unsigned g = 2; g <= n; ++g) {
    const long double gl = g;
    weight += std::sqrt(1.0L + 1.0L / gl) / gl;
  }
  return weight;
}

void ComputeImportance(TkxUriContainerBox& box, TkxUriList& list, bool no_self, bool reduce) {
  const int32_t count = list.Count();
  for (int32_t i = 0; i < count; ++i) {
    if (TkxUriInfo* r = list.Record(i)) r->ImportanceScore = 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    TkxUriInfo* page = list.Record(i);
    if (page == nullptr) continue;
    const UriInfoExtension* ext = page->Extension;
    TkxUriInfo* target = page;
    // Links that reach a redirecting address are credited to its redirect target instead.
    if (ResponseIndexIsRedirect(page->ResponseCode) && ext != nullptr && ext->RedirectedTo != nullptr) {
      target = ext->RedirectedTo;
    }
    // Without the link-source lists, the page's own LinkedTotal is added to the target unweighted.
    if (!list.DataExRefs || ext == nullptr || !ext->LinkedFrom) {
      AddScore(*target, page->LinkedTotal);
      continue;
    }
    const TkxUriInfo_DoneToBy_List& linked_from = *ext->LinkedFrom;
    for (int32_t e = 0; e < linked_from.Count(); ++e) {
      const TkxUriInfo* from = linked_from.RecordAt(e);
      const unsigned n = linked_from.CountAt(e);
      const unsigned outgoing = static_cast<unsigned>(from->LinksTotal) + from->LinksTotalExtern;
      // Skipping sources with no outgoing links avoids dividing by zero. For example, a source
      // with LinkedTotal 6 and 3 outgoing links that links twice gives 2·6/3 = 4, or about 3.22
      // with reduce.
      if (outgoing == 0 || n == 0 || (no_self && from == page)) continue;
      const long double weight = reduce ? ReducedLinkWeight(n) : static_cast<long double>(n);
      AddScore(*target, weight * from->LinkedTotal / outgoing);
    }
  }

  float best = 0;
  for (int32_t i = 0; i < count; ++i) {
    TkxUriInfo* r = list.Record(i);
    if (r == nullptr) continue;
    // A score of 0 maps to 0 and a score of 3 maps to 2.
    const float scaled = static_cast<float>(std::log2(static_cast<long double>(r->ImportanceScore) + 1));
    r->ImportanceScoreScaled = scaled;
    if (scaled > best) best = scaled;
  }
  // When every scaled score is 0 the factor is 0, which avoids a division by zero. A best value of
  // 5 gives a factor of 2.
  box.ImportanceScaleFactor = std::fabs(best) < kFloatZero ? 0.0 : 10.0 / best;
  for (int32_t i = 0; i < count; ++i) {
    TkxUriInfo* r = list.Record(i);
    if (r == nullptr) continue;
    if (r->ImportanceScore >= 0) {
      r->ImportanceScoreScaled =
          static_cast<float>(static_cast<long double>(r->ImportanceScoreScaled) * box.ImportanceScaleFactor);
    } else {
      // A negative raw score is marked with -1 instead of being scaled.
      r->ImportanceScoreScaled = -1;
    }
  }
}

void ComputeChangeFrequencyAll(const TkxUriContainerBox& box, TkxUriList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (TkxUriInfo* r = list.Record(i)) ComputeChangeFrequency(box, *r);
  }
}

void ComputeChangeFrequency(const TkxUriContainerBox& box, TkxUriInfo& record) {
  // Factors for up to 1, 2-7, 8-14, 15-30 and 31 or more days.
  static constexpr double kAgeFactors[] = {1.15, 1.1, 1.05, 1.0, 0.95};
  static constexpr double kRevisitFactors[] = {1.3, 1.2, 1.1, 1.0, 0.9};
  float f = record.ImportanceScoreScaled;
  const double last_modified = record.LastModified;
  if (std::fabs(last_modified) >= kFloatZero) {
    // An age of 10.7 days truncates to 10, which is band 2 and gives ×1.05. A LastModified of 0
    // means none, so no factor is applied.
    Multiply(f, kAgeFactors[DayBand(std::trunc(box.LastScanUpdate - last_modified))]);
  }
  // For example, 4320 minutes make 3 days, which is band 1 and gives ×1.2.
  if (record.RevisitAfterMins > 0) Multiply(f, kRevisitFactors[DayBand(record.RevisitAfterMins / 60u / 24u)]);
  if (f >= 10) f = 10;
  // The negated test also turns NaN into 0.
  if (!(f > 0)) f = 0;
  record.ChangeFreqScoreScaled = f;
}

void RescaleImportance(const TkxUriContainerBox& box, TkxUriInfo& record) {
  // A score that has grown past the best score of the last ComputeImportance can scale above 10.
  record.ImportanceScoreScaled =
      static_cast<float>(std::log2(static_cast<long double>(record.ImportanceScore) + 1) * box.ImportanceScaleFactor);
}

}  // namespace velmora
