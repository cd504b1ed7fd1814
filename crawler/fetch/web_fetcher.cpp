/*
 * Builds the text calls on GetContent and PostContent: fetch, decode into FTextStream, then return
 * either a pointer into it or a copy. Such a pointer is valid only until FTextStream next changes.
 * ParseHeaders copies parsed header text into the response fields.
 */
#include "crawler/fetch/web_fetcher.h"

#include "crawler/fetch/header_parser.h"

namespace velmora {

const char* TkxWebFetcher::GetText(const std::string& address) {
  GetContent(address);
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxWebFetcher::GetTextString(const std::string& address) {
  GetText(address);
  return FTextStream;
}

const char* TkxWebFetcher::PostText(const std::string& address, const std::string& data, bool multipart) {
  PostContent(address, data, multipart);
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxWebFetcher::PostTextString(const std::string& address, const std::string& data, bool multipart) {
  PostText(address, data, multipart);
  return FTextStream;
}

void TkxWebFetcher::ParseHeaders(const std::string& raw) {
  TkxParsedHeaders parsed = ParseRawHeaderText(raw, FAddress);
  FResponseHeaders = std::move(parsed.Text);
  if (parsed.HasStatus) SetResponseCodeValue(parsed.Status);
  FRedirectTarget = std::move(parsed.RedirectTarget);
  // A LastModified below 1 keeps the earlier value; the header text, redirect target and language
  // are always overwritten.
  if (parsed.LastModified >= 1) FLastModified = parsed.LastModified;
  if (parsed.HasContentType) {
    // HeaderKinds packs two kinds: the low byte is the content kind and the next byte is the
    // charset kind, so 0x0203 gives content 3 and charset 2.
    FHeaderContentKind = static_cast<uint8_t>(parsed.HeaderKinds & 0xFF);
    FHeaderCharsetKind = static_cast<uint8_t>(parsed.HeaderKinds >> 8);
  }
  if (parsed.HasContentLength) FContentLength = parsed.ContentLength;
  FContentLanguage = std::move(parsed.ContentLanguage);
}

}  // namespace velmora
