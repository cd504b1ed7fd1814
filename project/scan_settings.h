#pragma once

// The bridge between the project's options and the crawl settings record. The project
// file's key table names, per option, the record field it fills; both directions walk
// that table, so an option added there reaches the scan and gets its default without
// further edits.

#include "crawler/options/crawl_options.h"
#include "project/project_options.h"

namespace velmora {

// Copies every option into the record field it fills, then the options the record holds
// in another form: the link conversion as its delimiter, the page extension as text,
// robots.txt read whenever it is obeyed, index file names never duplicates on disk, the
// TLS tool folder only when enabled and allowed. Reads `settings.ScannerEngine`, which
// must be chosen before.
void FillScanSettings(const TProjectOptions& options, TkxWebSiteLinksFetcher_Options& settings);

// Gives every option that fills a record field the default of that field.
void TakeCrawlDefaults(TProjectOptions& options);

}  // namespace velmora
