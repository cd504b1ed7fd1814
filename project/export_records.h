#pragma once

// What the exports share: the records of a tree in its order, and dates in the form
// the exported files use.

#include <string>
#include <vector>

namespace velmora {

class TkxUriInfo;
class TkxUriTree;

// The tree's address records in pre-order, without the placeholder records of folders
// that were never requested. Valid while the tree lives; empty for a null tree.
std::vector<const TkxUriInfo*> ExportedRecords(const TkxUriTree* tree);

// A record's date (local time in days since 30 Dec 1899) as a W3C date-time in UTC,
// "2024-05-01T09:30:00Z"; empty for no date (below 1).
std::string W3cDateTimeUtc(double days);

}  // namespace velmora
