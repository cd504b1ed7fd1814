#pragma once

// The content fetcher: requests one address at a time and keeps what the answer said
// (response code, headers, length, last-modified time, content kinds) and what it
// carried (raw content, or content decoded into text).
//
// One subclass per kind of address, and for web addresses one per engine. The plain
// fetcher is used as is for mail, news, FTP and telnet addresses: its requests only
// note the address, so its response code stays rcNoRequest.
//
// A fetcher belongs to one thread (the owner of its selector); nothing inside locks.
// Its three streams are reused for every address: Reset keeps 512 KB of capacity each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/fetch/fetcher_class.h"
#include "crawler/fetch/spilled_body.h"
#include "crawler/options/crawl_options.h"

namespace velmora {

class TkxCookieStore;

class TkxWebPageContentFetcher {
 public:
  // The storage a stream keeps between requests; more is given back by Reset.
  static constexpr std::size_t kKeptStreamCapacity = 65536;

  // Creates the three streams and resets the fetcher.
  TkxWebPageContentFetcher();
  virtual ~TkxWebPageContentFetcher();
  TkxWebPageContentFetcher(const TkxWebPageContentFetcher&) = delete;
  TkxWebPageContentFetcher& operator=(const TkxWebPageContentFetcher&) = delete;

  virtual const std::string& GetResponseHeaders();
  // An index into the response code table (sitedata/response_code.h).
  virtual uint8_t GetResponseCode();
  // The code's description ("Not Found", "rcNoRequest").
  virtual std::string GetResponseCodeText();
  virtual int32_t GetContentLength();
  // Date-time as days since 1899-12-30 in local time; 0 = unknown.
  virtual double GetLastModified();
  // Announced by the response headers: content kind in the low byte, charset kind high.
  virtual uint16_t GetHeaderKinds();
  virtual bool GetAllowCookies();
  virtual void SetAllowCookies(bool allow);
  virtual bool GetAllowRedirects();
  virtual void SetAllowRedirects(bool allow);
  virtual TkxCookieStore* GetCookieStore();
  virtual void SetCookieStore(TkxCookieStore* store);
  virtual std::string GetUserAgent();
  virtual void SetUserAgent(const std::string& user_agent);
  virtual int32_t GetTimeOutConnect();
  virtual void SetTimeOutConnect(int32_t ms);
  virtual int32_t GetTimeOutRead();
  virtual void SetTimeOutRead(int32_t ms);
  virtual void SetAddress(const std::string& address);
  // Applies the settings given with SetSettings: connect and read time-outs, redirects,
  // cookies and user agent, in that order. Does nothing without settings.
  virtual void ApplySettings();
  // Forgets the previous request; called before every address.
  virtual void Reset();
  virtual bool GetAllowGZip();
  virtual void SetAllowGZip(bool allow);
  virtual bool GetPersistent();
  virtual void SetPersistent(bool persistent);
  // Bracket the attempts of one request (connections, shared cookies).
  virtual void BeginRequests();
  virtual void EndRequests();
  // A request without content (HEAD).
  virtual void Probe(const std::string& address);
  // A request with content (GET); returns the content stream.
  virtual std::string& GetContent(const std::string& address);
  // The content decoded into text (zero-terminated), or nullptr when this fetcher does
  // not fetch content.
  virtual const char* GetText(const std::string& address);
  virtual std::string GetTextString(const std::string& address);
  // A POST of form data (`multipart`: wrapped as one multipart form part).
  virtual std::string& PostContent(const std::string& address, const std::string& data, bool multipart);
  virtual const char* PostText(const std::string& address, const std::string& data, bool multipart);
  virtual std::string PostTextString(const std::string& address, const std::string& data, bool multipart);
  // The class of this object and the root of its family.
  virtual TkxFetcherClass ClassType() const;
  TkxFetcherClass RootClass() const { return FamilyOfClass(ClassType()); }

  // The session's working settings; none for a fetcher used outside a scan.
  const TkxWebSiteLinksFetcher_Options* Settings() const { return FSettings; }
  void SetSettings(const TkxWebSiteLinksFetcher_Options* settings) { FSettings = settings; }

  // The address of the current request; after a request, the final address.
  const std::string& Address() const { return FAddress; }
  const std::string& RedirectTarget() const { return FRedirectTarget; }
  const std::string& ContentLanguage() const { return FContentLanguage; }
  // Addresses the request found itself (entries of a listed folder).
  const std::vector<std::string>& ExtraAddresses() const { return FExtraAddresses; }
  // Kinds of the content as decoded into text.
  uint8_t CharsetKind() const { return FCharsetKind; }
  uint8_t ContentKind() const { return FContentKind; }
  uint8_t LanguageKind() const { return FLanguageKind; }
  std::string& ContentStream() { return FContentStream; }
  // The body of the last GET when it left memory (a large file, see TkxBodyRules): then
  // active, and the content stream is empty. Whoever keeps the body moves it out.
  TkxSpilledBody& SpilledContent() { return FSpill; }
  // Takes an outcome known without a request (a host that failed earlier in the scan).
  void SetKnownOutcome(int code) { SetResponseCodeValue(code); }

  // The validators of a copy made earlier, sent with the GETs of the next address only
  // ("If-Modified-Since" and "If-None-Match" values; an empty one is not sent). Reset
  // forgets them. The web engines send them, the disk fetcher compares the entity tag
  // with the file's own; other fetchers ignore them.
  void SetValidators(std::string if_modified_since, std::string if_none_match) {
    FIfModifiedSince = std::move(if_modified_since);
    FIfNoneMatch = std::move(if_none_match);
  }
  bool HasValidators() const { return !FIfModifiedSince.empty() || !FIfNoneMatch.empty(); }
  // The request header lines of the validators ("Name: value"), none when there are none.
  std::vector<std::string> ValidatorHeaderLines() const;

  // An answer known from before, taken in place of a "304 Not Modified": the response
  // then reads as the "200 OK" that carried `body` then.
  struct TkxKnownAnswer {
    std::string Headers;  // the header text as GetResponseHeaders gave it
    uint16_t HeaderKinds = 0;
    double LastModified = 0;
    std::string ContentLanguage;
  };
  void TakeKnownAnswer(const TkxKnownAnswer& answer, std::string body);
  const std::string& TextStream() const { return FTextStream; }

 protected:
  // The response code from an integer code (codes outside the table become rcUnknownResult).
  void SetResponseCodeValue(int code);
  // Decodes the content stream into the text stream and stores the final kinds.
  void DecodeContentToText();
  // The length of the body held in the content stream or spilled, saturated at the
  // largest length a record holds.
  int32_t ReceivedBodyLength() const;

  const TkxWebSiteLinksFetcher_Options* FSettings = nullptr;
  std::string FUserAgent;
  uint8_t FCharsetKind = 0;
  uint8_t FContentKind = 0;
  uint8_t FLanguageKind = 0;
  std::string FAddress;
  std::string FRedirectTarget;
  std::string FWorkStream;
  std::string FContentStream;
  std::string FTextStream;
  std::string FResponseHeaders;
  TkxSpilledBody FSpill;
  uint8_t FResponseCode = 0;
  int32_t FContentLength = 0;
  double FLastModified = 0;
  uint8_t FHeaderContentKind = 1;
  uint8_t FHeaderCharsetKind = 0;
  std::string FContentLanguage;
  std::vector<std::string> FExtraAddresses;
  std::string FIfModifiedSince;
  std::string FIfNoneMatch;
};

}  // namespace velmora
