#pragma once

// How many addresses of a tree answered with each response code: the end-of-scan
// summary of the command line and of the window.

#include <map>
#include <string>

namespace velmora {

class TkxUriTree;

struct TResponseCodeTally {
  int Addresses = 0;         // records other than the folders made for the tree
  std::map<int, int> Codes;  // response code -> addresses
};

// The tally of every record of `tree`; an empty tally when there is no tree.
TResponseCodeTally TallyResponseCodes(const TkxUriTree* tree);

// "12 addresses; response codes 200 x10, 404 x2"; "addresses: none" without a tree.
std::string ResponseCodeTally(const TkxUriTree* tree);

// "200 x10, 404 x2".
std::string ResponseCodeCountsText(const TResponseCodeTally& tally);

}  // namespace velmora
