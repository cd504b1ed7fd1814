/*
 * Checks UriResolveReference, which turns a reference into a full address against a base address,
 * and the scheme helpers UriSchemeLength and UriHasOtherScheme. Each test runs a table of base,
 * reference and expected text. ExpectResolved runs a ResolveCase table and labels each failure
 * with the reference and base; the generic-syntax test pairs references with results on one fixed
 * base. The tables cover dot segments, dropping the base's query and fragment, ports and bracketed
 * IPv6 hosts, backslashes, and references that carry their own scheme.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// One resolution to check. The result must equal expected as a string, so case and trailing
// slashes count.
struct ResolveCase {
  std::string base;
  std::string reference;
  std::string expected;
};

// Uses EXPECT_EQ rather than ASSERT_EQ, so every case runs even after a mismatch. The reference is
// quoted so that an empty reference still shows as ''.
void ExpectResolved(const std::vector<ResolveCase>& cases) {
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(UriResolveReference(c.base, c.reference), c.expected) << "'" << c.reference << "' on " << c.base;
  }
}

// The generic syntax's own examples, normal and abnormal, on its base http://a/b/c/d;p?q.
TEST(UriResolveReference, GenericSyntaxExamples) {
  const std::string base = "http://a/b/c/d;p?q";
  const std::vector<std::pair<std::string, std::string>> examples = {
      // Normal examples.
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal examples.
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      // The generic syntax allows both readings; browsers take the relative one.
      {"http:g", "http://a/b/c/g"},
  };
  // Failures name only the reference, because every row shares the same base.
  for (const auto& [reference, expected] : examples) {
    EXPECT_EQ(UriResolveReference(base, reference), expected) << "'" << reference << "'";
  }
}

TEST(UriResolveReference, TheBaseLosesItsQueryAndFragment) {
  ExpectResolved({
      // The page that once made /blog/?page=2/./ and then grew by 2026/launch/ each time.
      {"http://host/blog/?page=2", "./", "http://host/blog/"},
      {"http://host/blog/?page=2", "2026/launch/", "http://host/blog/2026/launch/"},
      {"http://host/blog/?page=2", "?page=3", "http://host/blog/?page=3"},
      {"http://host/list.php?a=1/2/3", "x.php", "http://host/x.php"},
      {"http://host/a/b.html?q#top", "c.html", "http://host/a/c.html"},
      {"http://host/a/b.html#top", "", "http://host/a/b.html"},
      {"http://host/a/b.html?q#top", "#end", "http://host/a/b.html?q#end"},
      {"http://host/a/b.html#x?y", "c.html", "http://host/a/c.html"},
      {"http://host?q=/a/b", "c", "http://host/c"},
      {"http://host", "c", "http://host/c"},
  });
}

TEST(UriResolveReference, DotSegmentsOfBaseAndReference) {
  ExpectResolved({
      {"http://host/a/./b/../c/d.html", "e.html", "http://host/a/c/e.html"},
      {"http://host/a/b/", "%2e%2e/c", "http://host/a/c"},
      {"http://host/a/b/", ".%2E/./%2e/c", "http://host/a/c"},
      {"http://host/a//b/c", "../../d", "http://host/a/d"},
      {"http://host/a/b/c", "http://other/x/../y/./z", "http://other/y/z"},
      {"http://host/a/b/c", "/x/../../y", "http://host/y"},
      // Dots that are part of a name stay.
      {"http://host/a/", "..x/.y/z./", "http://host/a/..x/.y/z./"},
      {"file:///srv/site/a/b.html", "../c.html", "file:///srv/site/c.html"},
  });
}

// The authority is carried over whole: user info, port and bracketed IPv6 literals, including a
// zone written as "%25eth0". A reference starting with "//" replaces all of it, port included.
TEST(UriResolveReference, PortsAndIpv6Hosts) {
  ExpectResolved({
      {"http://host:8080/a/b", "c", "http://host:8080/a/c"},
      {"http://host:8080/a/b", "/c", "http://host:8080/c"},
      {"http://host:8080/a/b", "//other:81/x", "http://other:81/x"},
      {"https://user:pw@host:8443/a/b?q", "../c?d", "https://user:pw@host:8443/c?d"},
      {"http://[::1]:8080/a/b?q", "../c", "http://[::1]:8080/c"},
      {"http://[::1]:8080/a/b?q", "?y", "http://[::1]:8080/a/b?y"},
      {"http://[::1]/a/b", "//[2001:db8::7]:9000/x", "http://[2001:db8::7]:9000/x"},
      {"https://[fe80::1%25eth0]/a/", "b", "https://[fe80::1%25eth0]/a/b"},
  });
}

// Backslashes before the query are read as forward slashes. The first reference holds two
// backslashes, so it becomes "//cdn/lib.js", which names host cdn.
TEST(UriResolveReference, BackslashesAsBrowsersReadThemOnWebPages) {
  ExpectResolved({
      {"https://host/a/b", "\\\\cdn\\lib.js", "https://cdn/lib.js"},
      {"https://host/a/b", "/\\cdn/lib.js", "https://cdn/lib.js"},
      {"https://host/a/b", "..\\c\\d", "https://host/c/d"},
      {"https://host/a/b", "\\c", "https://host/c"},
      // Only the part before the query.
      {"https://host/a/b", "x\\y?q=a\\b#c\\d", "https://host/a/x/y?q=a\\b#c\\d"},
  });
}

// The mailto and data references come back exactly as given, with "/../" left inside the data
// text. By contrast, "http:g" in the generic-syntax test shares the base's scheme and resolves
// relatively.
TEST(UriResolveReference, AbsoluteReferencesStandAlone) {
  ExpectResolved({
      {"http://host/a/b", "mailto:me@example.com", "mailto:me@example.com"},
      {"http://host/a/b", "data:image/gif;base64,R0lGOD/../lhAQ==", "data:image/gif;base64,R0lGOD/../lhAQ=="},
      // Another web scheme names a host, with or without its slashes.
      {"http://host/a/b", "https:c/d", "https://c/d"},
      {"http://host/a/b", "ftp:/c/d", "ftp://c/d"},
  });
}

TEST(UriSchemes, OnlyWebAndFileSchemesNameSomethingToFetch) {
  struct Case {
    const char* reference;
    std::size_t scheme_length;
    bool other;
  } cases[] = {
      {"data:image/gif;base64,R0lGODlhAQABAAAAACw=", 5, true},
      {"blob:https://host/1f0e", 5, true},
      {"about:blank", 6, true},
      {"javascript:void(0)", 11, true},
      {"JavaScript:go()", 11, true},
      {"mailto:me@example.com", 7, true},
      {"tel:+441234", 4, true},
      {"sms:+441234", 4, true},
      {"geo:51.5,-0.1", 4, true},
      {"news:comp.lang", 5, true},
      {"ws://host/chat", 3, true},
      {"web+app:x", 8, true},
      {"http://host/", 5, false},
      {"HTTPS://host/", 6, false},
      {"ftp://host/", 4, false},
      {"file:///srv/", 5, false},
      {"http:g", 5, false},
      // No scheme: relative texts, drive paths, "www." addresses.
      {"page.html", 0, false},
      {"dir/a:b.html", 0, false},
      {"./a:b", 0, false},
      {"1tel:x", 0, false},
      {":x", 0, false},
      {"c:\\dir\\x.html", 2, false},
      {"www.example.com:8080/", 16, false},
      {"", 0, false},
  };
  // Both helpers are checked on every row, and failures name the reference text.
  for (const Case& c : cases) {
    EXPECT_EQ(UriSchemeLength(c.reference), c.scheme_length) << c.reference;
    EXPECT_EQ(UriHasOtherScheme(c.reference), c.other) << c.reference;
  }
}

}  // namespace
}  // namespace velmora
