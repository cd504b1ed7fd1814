#pragma once

// Reading sitemaps in tests: their <loc> values, and a check against the sitemaps.org
// schemas kept among the fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"

namespace velmora {

// The <loc> values in document order, as written (entities not decoded).
inline std::vector<std::string> SitemapLocations(const std::string& xml) {
  std::vector<std::string> found;
  const std::regex loc("<loc>([^<]*)</loc>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), loc), end; it != end; ++it) found.push_back((*it)[1]);
  return found;
}

// True when xmllint finds `file` valid under the fixture schema `schema`
// ("sitemap.xsd" for a <urlset>, "siteindex.xsd" for a <sitemapindex>).
inline bool SitemapValidates(const std::filesystem::path& file, const char* schema) {
  const std::string schema_path = std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/project/sitemaps/" + schema;
  const test::ShellResult result = test::RunShell("xmllint --noout --schema " + test::ShellQuote(schema_path) + " " +
                                                  test::ShellQuote(file.string()));
  if (result.status != 0) ADD_FAILURE() << result.output;
  return result.status == 0;
}

}  // namespace velmora
