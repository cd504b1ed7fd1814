#pragma once

// Where each project option sits in the main window: its page, its group and its
// caption. Options are looked up by their project-file key ("Scanner" keys, list
// section names, and the names of the few tool-page options outside the file). A key
// this table does not know still gets a control: it lands in the "Crawler options"
// page's group "More options", captioned with its key.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

enum class TOptionPage : uint8_t {
  ScanPanel,  // the resume check boxes beside the scan buttons
  Paths,
  DataCollection,
  CrawlerEngine,
  CrawlerOptions,
  CrawlerIdentification,
  AnalysisFilters,
  OutputFilters,
  WebmasterFilters,
  DownloadOptions,
  ToolPaths,
  GeneralOptions,
};

struct TOptionPageInfo {
  TOptionPage Page;
  std::string_view Name;  // the control name, for language files and tests
  std::string_view Caption;
  bool AdvancedOnly;  // hidden in easy mode
};

struct TOptionPlacement {
  std::string_view Key;
  TOptionPage Page;
  std::string_view Group;  // group box caption; empty: directly on the page
  std::string_view Caption;
  bool Hidden = false;  // kept in the project file, never shown
};

// The option pages in tab order (the scan panel is not a page and is not listed).
std::span<const TOptionPageInfo> OptionPages();
const TOptionPageInfo& OptionPageInfo(TOptionPage page);

// The placement of `key`, or the fallback placement described above.
TOptionPlacement FindOptionPlacement(std::string_view key);
// The position of `key` in the table (controls are laid out in this order); keys the
// table does not know come after all others.
size_t OptionPlacementOrder(std::string_view key);

// Groups hidden in easy mode (on pages that stay visible).
bool OptionGroupAdvancedOnly(std::string_view group);

}  // namespace velmora
