/*
 * Holds what one request's answer said and carried, with the plain behaviour every kind of address
 * starts from: its requests only record the address, so content comes back empty, text is null and
 * the response code keeps the no-request index that Reset set. Subclasses fill the same fields
 * through SetResponseCodeValue, ReceivedBodyLength and DecodeContentToText. Reset, run by the
 * constructor and before each address, clears all of it. Settings reach the fetcher through its
 * virtual setters, which the base class ignores.
 */
#include "crawler/fetch/content_fetcher.h"

#include <algorithm>
#include <limits>

#include "crawler/fetch/address_family.h"
#include "crawler/fetch/content_text.h"
#include "foundation/text_mode.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// Empties a stream and gives back storage above the kept capacity. Nothing is reserved
// ahead: a response body arrives in a buffer sized to it, and a reserve held by every
// fetcher would only add to the memory of a scan.
void ResetStream(std::string& stream) {
  // A buffer that grew past kKeptStreamCapacity (65536 bytes), say to 1 MB for a large page, is
  // released by swapping in an empty string; a smaller one is only cleared and keeps its storage.
  if (stream.capacity() > TkxWebPageContentFetcher::kKeptStreamCapacity) std::string().swap(stream);
  stream.clear();
}

}  // namespace

TkxWebPageContentFetcher::TkxWebPageContentFetcher() {
  // In a constructor a virtual call reaches only this class's Reset; the qualification makes that
  // plain.
  TkxWebPageContentFetcher::Reset();
}

TkxWebPageContentFetcher::~TkxWebPageContentFetcher() = default;

const std::string& TkxWebPageContentFetcher::GetResponseHeaders() {
  return FResponseHeaders;
}
uint8_t TkxWebPageContentFetcher::GetResponseCode() {
  return FResponseCode;
}
std::string TkxWebPageContentFetcher::GetResponseCodeText() {
  return std::string(ResponseIndexDescription(GetResponseCode()));
}
int32_t TkxWebPageContentFetcher::GetContentLength() {
  return FContentLength;
}
double TkxWebPageContentFetcher::GetLastModified() {
  return FLastModified;
}
uint16_t TkxWebPageContentFetcher::GetHeaderKinds() {
  // Example: content kind 3 and charset kind 2 give 0x0203; TakeKnownAnswer splits the value back
  // the same way.
  return static_cast<uint16_t>(FHeaderContentKind | (FHeaderCharsetKind << 8));
}

bool TkxWebPageContentFetcher::GetAllowCookies() {
  return false;
}
void TkxWebPageContentFetcher::SetAllowCookies(bool) {}
bool TkxWebPageContentFetcher::GetAllowRedirects() {
  return false;
}
void TkxWebPageContentFetcher::SetAllowRedirects(bool) {}
TkxCookieStore* TkxWebPageContentFetcher::GetCookieStore() {
  return nullptr;
}
void TkxWebPageContentFetcher::SetCookieStore(TkxCookieStore*) {}
std::string TkxWebPageContentFetcher::GetUserAgent() {
  return FUserAgent;
}
void TkxWebPageContentFetcher::SetUserAgent(const std::string& user_agent) {
  FUserAgent = user_agent;
}
int32_t TkxWebPageContentFetcher::GetTimeOutConnect() {
  // The base fetcher keeps no time-outs: both getters give -1 and the setters drop their value.
  return -1;
}
void TkxWebPageContentFetcher::SetTimeOutConnect(int32_t) {}
int32_t TkxWebPageContentFetcher::GetTimeOutRead() {
  return -1;
}
void TkxWebPageContentFetcher::SetTimeOutRead(int32_t) {}
void TkxWebPageContentFetcher::SetAddress(const std::string& address) {
  FAddress = address;
}

void TkxWebPageContentFetcher::ApplySettings() {
  if (FSettings == nullptr) return;
  // The setters are virtual, so a subclass that keeps these settings receives them here.
  SetTimeOutConnect(FSettings->TimeOutConnect);
  SetTimeOutRead(FSettings->TimeOutRead);
  SetAllowRedirects(FSettings->AllowRedirects);
  SetAllowCookies(FSettings->AllowCookies);
  SetUserAgent(FSettings->UserAgentID);
}

std::vector<std::string> TkxWebPageContentFetcher::ValidatorHeaderLines() const {
  std::vector<std::string> lines;
  if (!FIfModifiedSince.empty()) lines.push_back("If-Modified-Since: " + FIfModifiedSince);
  if (!FIfNoneMatch.empty()) lines.push_back("If-None-Match: " + FIfNoneMatch);
  return lines;
}

void TkxWebPageContentFetcher::TakeKnownAnswer(const TkxKnownAnswer& answer, std::string body) {
  // A known answer stands for the final 200 response: any redirect target and spilled body of the
  // request are dropped, and the length is taken after the body has moved in, so it counts only
  // that body.
  SetResponseCodeValue(200);
  FResponseHeaders = answer.Headers;
  FRedirectTarget.clear();
  FLastModified = answer.LastModified;
  FHeaderContentKind = static_cast<uint8_t>(answer.HeaderKinds & 0xFF);
  FHeaderCharsetKind = static_cast<uint8_t>(answer.HeaderKinds >> 8);
  FContentLanguage = answer.ContentLanguage;
  FSpill.Discard();
  FContentStream = std::move(body);
  FContentLength = ReceivedBodyLength();
}

void TkxWebPageContentFetcher::Reset() {
  FCharsetKind = 0;
  FContentKind = 0;
  FLanguageKind = 0;
  FAddress.clear();
  FExtraAddresses.clear();
  FRedirectTarget.clear();
  FResponseHeaders.clear();
  FResponseCode = kResponseIndexNoRequest;
  FContentLength = 0;
  FLastModified = 0;
  // 1 means no content kind was announced: DecodeContentText treats only kinds above 1 as
  // announced.
  FHeaderContentKind = 1;
  FHeaderCharsetKind = 0;
  FContentLanguage.clear();
  // Validators belong to one address, so each new address starts without them.
  FIfModifiedSince.clear();
  FIfNoneMatch.clear();
  ResetStream(FWorkStream);
  ResetStream(FContentStream);
  ResetStream(FTextStream);
  FSpill.Discard();
}

bool TkxWebPageContentFetcher::GetAllowGZip() {
  return false;
}
void TkxWebPageContentFetcher::SetAllowGZip(bool) {}
bool TkxWebPageContentFetcher::GetPersistent() {
  return false;
}
void TkxWebPageContentFetcher::SetPersistent(bool) {}
void TkxWebPageContentFetcher::BeginRequests() {}
void TkxWebPageContentFetcher::EndRequests() {}

void TkxWebPageContentFetcher::Probe(const std::string& address) {
  SetAddress(address);
}

std::string& TkxWebPageContentFetcher::GetContent(const std::string& address) {
  SetAddress(address);
  FContentStream.clear();
  return FContentStream;
}

const char* TkxWebPageContentFetcher::GetText(const std::string& address) {
  SetAddress(address);
  FTextStream.clear();
  // nullptr tells the caller that this fetcher fetches no content.
  return nullptr;
}

std::string TkxWebPageContentFetcher::GetTextString(const std::string& address) {
  SetAddress(address);
  return {};
}

std::string& TkxWebPageContentFetcher::PostContent(const std::string& address, const std::string&, bool) {
  // The base fetcher ignores the form data and treats a POST as the matching GET.
  return GetContent(address);
}

const char* TkxWebPageContentFetcher::PostText(const std::string& address, const std::string&, bool) {
  return GetText(address);
}

std::string TkxWebPageContentFetcher::PostTextString(const std::string& address, const std::string&, bool) {
  return GetTextString(address);
}

TkxFetcherClass TkxWebPageContentFetcher::ClassType() const {
  return TkxFetcherClass::Plain;
}

void TkxWebPageContentFetcher::SetResponseCodeValue(int code) {
  FResponseCode = ResponseCodeToIndex(code);
}

int32_t TkxWebPageContentFetcher::ReceivedBodyLength() const {
  const uint64_t length = FContentStream.size() + FSpill.Size();
  // Example: a 3 GB spilled body reports 2147483647 rather than wrapping negative.
  return static_cast<int32_t>(std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
}

void TkxWebPageContentFetcher::DecodeContentToText() {
  // The fetcher's own class type is the default, so a relative address is judged by this fetcher's
  // family; the extension loses its dot and is lower-cased, so "/a/Page.HTM" gives "htm".
  std::string extension = AddressExtension(FAddress, ClassType());
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  LowerCaseInPlace(extension);
  const TkxContentTextKinds kinds =
      DecodeContentText(FContentStream, extension, {FHeaderContentKind, FHeaderCharsetKind}, FTextStream);
  FContentKind = kinds.ContentKind;
  FCharsetKind = kinds.CharsetKind;
}

}  // namespace velmora
