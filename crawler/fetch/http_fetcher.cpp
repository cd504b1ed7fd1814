#include "crawler/fetch/http_fetcher.h"

namespace velmora {

const char* TkxWebPageContentFetcher_HttpPaths____Core::GetText(const std::string& address) {
  GetContent(address);
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxWebPageContentFetcher_HttpPaths____Core::GetTextString(const std::string& address) {
  GetText(address);
  return FTextStream;
}

const char* TkxWebPageContentFetcher_HttpPaths____Core::PostText(const std::string& address, const std::string& data,
                                                                 bool multipart) {
  PostContent(address, data, multipart);
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxWebPageContentFetcher_HttpPaths____Core::PostTextString(const std::string& address,
                                                                       const std::string& data, bool multipart) {
  PostText(address, data, multipart);
  return FTextStream;
}

// No client exists until the engine is built in.
void TkxWebPageContentFetcher_HttpPaths__Indy::RecreateClient() {}

}  // namespace velmora
