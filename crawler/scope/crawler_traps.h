#pragma once

#include <string_view>

namespace velmora {

// Crawler traps among internal addresses: true when `address` (found on the page at
// `referrer`) should be dropped because
//  - the referrer has a query and the address repeats the whole referrer and adds a
//    further "?" (or "%3F") after it,
//  - a segment of the directory part of `relative` occurs three times in a row, or
//  - the query holds the same "&"-separated part twice.
bool IsCrawlerTrap(std::string_view referrer, std::string_view address, std::string_view relative);

}  // namespace velmora
