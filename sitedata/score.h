#pragma once

// Importance and estimated change frequency of every address, on a 0..10 scale.
// Computed once a scan has ended, over the box's combined list of internal and
// external records, on the thread that owns the trees.

namespace velmora {

class TkxUriContainerBox;
class TkxUriInfo;
class TkxUriList;

// One pass: every page hands its own LinkedTotal, split evenly over its outgoing
// links (internal and external), to each page it links to; a redirecting address
// hands its share on to its target. ImportanceScoreScaled becomes
// log2(ImportanceScore + 1) scaled so that the best record gets 10, and the box keeps
// the scale factor (0 when no record scored). With `no_self` a page's links to itself
// are ignored; with `reduce` repeated links from one page count with diminishing
// weight.
void ComputeImportance(TkxUriContainerBox& box, TkxUriList& list, bool no_self, bool reduce);

// ChangeFreqScoreScaled of every record of the list.
void ComputeChangeFrequencyAll(const TkxUriContainerBox& box, TkxUriList& list);
// ChangeFreqScoreScaled from ImportanceScoreScaled, raised for pages modified shortly
// before the scan (box.LastScanUpdate) or asking for early revisits, lowered for old
// pages and long revisit hints; held to 0..10.
void ComputeChangeFrequency(const TkxUriContainerBox& box, TkxUriInfo& record);

// ImportanceScoreScaled := log2(ImportanceScore + 1) x the box's scale factor.
void RescaleImportance(const TkxUriContainerBox& box, TkxUriInfo& record);

// The weight of n links from one page to the same address under "reduce":
// 1 + sum over g = 2..n of sqrt(1 + 1/g) / g.
long double ReducedLinkWeight(unsigned n);

}  // namespace velmora
