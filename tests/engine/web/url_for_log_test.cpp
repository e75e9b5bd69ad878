#include "engine/web/url_for_log.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlForLogTest, UserInfoQueryAndFragmentNeverReachTheLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:SECRET-PW@192.0.2.10/x", "http://192.0.2.10/x"},
      {"https://stats.example.com/v1?token=SECRET", "https://stats.example.com/v1"},
      {"https://a:b@example.com:8443/p/q?x=1#frag", "https://example.com:8443/p/q"},
      {"https://example.com?token=SECRET", "https://example.com"},
      {"https://example.com#SECRET", "https://example.com"},
      {"http://[::1]:9000/e", "http://[::1]:9000/e"},
      {"https://example.com/a@b", "https://example.com/a@b"},
      {"https://u@p@example.com/", "https://example.com/"},
      {"user:SECRET@example.com", "(address)"},
      {"", "(address)"},
  };
  for (const auto& [url, logged] : cases) EXPECT_EQ(engine::UrlForLog(url), logged) << url;
}

}  // namespace
