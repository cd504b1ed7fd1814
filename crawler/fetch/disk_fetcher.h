#pragma once

// The fetcher of local folders. Its addresses are file URLs (absolute paths are taken
// as they are); Windows forms of a path answer 404.
//
// A request of an existing file answers 200 with the file's time as last-modified and,
// for GetContent, its bytes; its header text holds an entity tag made of the file's size
// and modification time, and a request whose If-None-Match names that tag answers 304
// without reading the file. A missing file whose folder exists answers 200 without
// content; a path whose folder does not exist answers 404. GetContent of a folder lists
// it into the extra addresses as file URLs (subfolders with a trailing "/"): with
// settings, every entry; without settings, the common index page names that exist.

#include <string>

#include "crawler/fetch/content_fetcher.h"

namespace velmora {

class TkxDiskFetcher : public TkxWebPageContentFetcher {
 public:
  void Probe(const std::string& address) override;
  std::string& GetContent(const std::string& address) override;
  const char* GetText(const std::string& address) override;
  std::string GetTextString(const std::string& address) override;
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::Disk; }

 private:
  // Sets the response code and last-modified time; true when the path is a file.
  bool Request(const std::string& address, std::string* path);
  void ListFolder(const std::string& path);
  void ReadFile(const std::string& path);
};

}  // namespace velmora
