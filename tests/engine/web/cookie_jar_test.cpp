/*
 * Feeds Set-Cookie strings with the URL they came from into a cookie jar and checks the Cookie
 * header it produces for a later request. One test runs a table of single-cookie rules, another
 * checks what is turned away on storing, and the last follows several cookies through replacement,
 * ordering, removal and clearing.
 */
#include "engine/web/cookie_jar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::CookieJar;

// One row stores setCookie as received from the URL in from, then asks for the header sent to
// requestTo. An empty expectedHeader means that no cookie applies.
struct Case {
  const char* what;
  const char* setCookie;
  const char* from;
  const char* requestTo;
  const char* expectedHeader;
};

TEST(CookieJarTest, MatchingRules) {
  // For the default path, a cookie set by /connect/login belongs to /connect, so /connect/x gets
  // it and /other does not. With Path=/me, /me/tracks matches, but /members does not, since the
  // prefix ends inside a segment.
  const Case cases[] = {
      {"host-only stays on its host", "a=1", "http://api.example.com/x", "http://www.example.com/x", ""},
      {"host-only matches its host", "a=1", "http://api.example.com/x", "http://API.example.com/y", "a=1"},
      {"domain covers sub-domains", "a=1; Domain=.example.com", "http://api.example.com/", "http://www.example.com/",
       "a=1"},
      {"domain does not cover look-alikes", "a=1; Domain=example.com", "http://example.com/", "http://badexample.com/",
       ""},
      {"path prefix on a segment boundary", "a=1; Path=/me", "http://h.test/", "http://h.test/me/tracks", "a=1"},
      {"path does not match a longer name", "a=1; Path=/me", "http://h.test/", "http://h.test/members", ""},
      {"default path is the request's folder", "a=1", "http://h.test/connect/login", "http://h.test/connect/x", "a=1"},
      {"default path excludes other folders", "a=1", "http://h.test/connect/login", "http://h.test/other", ""},
      {"secure only over https", "a=1; Secure", "https://h.test/", "http://h.test/", ""},
      {"secure over https", "a=1; Secure", "https://h.test/", "https://h.test/", "a=1"},
      {"future expiry is kept", "a=1; Expires=Wed, 01 Jan 2200 00:00:00 GMT", "http://h.test/", "http://h.test/",
       "a=1"},
      {"past expiry is not stored", "a=1; Expires=Thu, 01 Jan 1970 00:00:01 GMT", "http://h.test/", "http://h.test/",
       ""},
      {"max-age wins over expires", "a=1; Expires=Wed, 01 Jan 2200 00:00:00 GMT; Max-Age=0", "http://h.test/",
       "http://h.test/", ""},
      {"value keeps its equals signs", "tok=a=b==", "http://h.test/", "http://h.test/", "tok=a=b=="},
  };
  for (const auto& c : cases) {
    // A fresh jar for each row keeps one case's cookie out of the next, as many of them share a
    // name and host.
    CookieJar jar;
    // The result is ignored because some rows expect the cookie to be dropped here and others only
    // withheld later. The header covers both.
    jar.Store(c.setCookie, c.from);
    EXPECT_EQ(jar.HeaderFor(c.requestTo), c.expectedHeader) << c.what;
  }
}

// In order: no equals sign, an empty name, a domain that does not cover the sending host, and a
// source URL that cannot be parsed. None may leave anything behind in the jar.
TEST(CookieJarTest, RejectsCookiesThatCannotApply) {
  CookieJar jar;
  EXPECT_FALSE(jar.Store("novalue", "http://h.test/"));
  EXPECT_FALSE(jar.Store("=1", "http://h.test/"));
  EXPECT_FALSE(jar.Store("a=1; Domain=other.test", "http://h.test/"));
  EXPECT_FALSE(jar.Store("a=1", "not a url"));
  EXPECT_TRUE(jar.All().empty());
}

TEST(CookieJarTest, ReplacesRemovesAndOrdersByPath) {
  CookieJar jar;
  jar.Store("sid=old", "http://h.test/");
  jar.Store("pref=all; Path=/", "http://h.test/");
  jar.Store("pref=tracks; Path=/me/tracks", "http://h.test/");
  jar.Store("sid=new", "http://h.test/");
  // The longer path comes first. Of the two cookies on "/", sid still precedes pref although its
  // new value was stored last: replacing keeps the original place.
  EXPECT_EQ(jar.HeaderFor("http://h.test/me/tracks"), "pref=tracks; sid=new; pref=all");
  // Four cookies were stored but sid replaced itself, while the two pref cookies differ in path
  // and so both count.
  EXPECT_EQ(jar.All().size(), 3u);

  // A lifetime of zero removes the stored cookie of the same name, domain and path instead of
  // adding one.
  jar.Store("sid=x; Max-Age=0", "http://h.test/");
  // The pref cookie for /me/tracks is still stored, but its path does not cover "/".
  EXPECT_EQ(jar.HeaderFor("http://h.test/"), "pref=all");
  EXPECT_FALSE(jar.Value("sid").has_value());
  jar.Clear();
  // Asks for the deeper URL because both remaining cookies would be sent there if clearing had
  // missed one.
  EXPECT_EQ(jar.HeaderFor("http://h.test/me/tracks"), "");
}

}  // namespace
