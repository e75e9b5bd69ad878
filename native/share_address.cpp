/*
 * Turns a network name and a parameter map into one address string. Build picks the branch for the
 * network, checks that the parameters it needs are present, and lets Query assemble the encoded
 * pairs from what Value looks up. A failure returns nothing and fills `error`; on success `error`
 * is left untouched.
 */
#include "native/share_address.h"

#include "engine/web/url_encoding.h"

namespace native {
namespace {

std::string Value(const engine::NativeTextMap& parameters, const std::string& key) {
  // A later entry with the same key wins, as in a hash map.
  std::string value;
  for (const auto& [k, v] : parameters)
    if (k == key) value = v;
  return value;
}

// "?a=1&b=2" from the pairs whose value is not empty.
std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // An empty query marks the first pair written, not the first in the list: with an empty text and
  // a url, the twitter pairs give "?url=..." and no stray "&". If all values are empty the result
  // is empty, without a "?".
  std::string query;
  for (const auto& [name, value] : pairs) {
    if (value.empty()) continue;
    query += query.empty() ? "?" : "&";
    // Names are written as they are, so they must be literals that need no encoding; values may
    // hold anything.
    query += name + "=" + engine::UrlEncode(value);
  }
  return query;
}

}  // namespace

const std::vector<std::string>& ShareAddress::Networks() {
  static const std::vector<std::string> networks = {"facebook", "vk", "twitter", "email"};
  return networks;
}

std::optional<std::string> ShareAddress::Build(const std::string& network, const engine::NativeTextMap& parameters,
                                               std::string& error) {
  const std::string url = Value(parameters, "url");
  const std::string text = Value(parameters, "text");
  if (network == "facebook" || network == "vk") {
    if (url.empty()) {
      error = "Nothing to share: " + network + " needs a \"url\" parameter";
      return std::nullopt;
    }
    if (network == "facebook") return "https://www.facebook.com/sharer/sharer.php" + Query({{"u", url}});
    return "https://vk.com/share.php" + Query({{"url", url}, {"title", Value(parameters, "title")}, {"comment", text}});
  }
  if (network == "twitter" || network == "email") {
    if (url.empty() && text.empty()) {
      error = "Nothing to share: " + network + " needs a \"text\" or \"url\" parameter";
      return std::nullopt;
    }
    if (network == "twitter") return "https://twitter.com/intent/tweet" + Query({{"text", text}, {"url", url}});
    // Both present gives the text, a line break and then the url; with one of them empty the other
    // stands alone. The check above rules out both being empty.
    const std::string body = text.empty() ? url : url.empty() ? text : text + "\n" + url;
    // The recipient may be empty (the mail program asks); "@" stays readable, all else is encoded.
    return "mailto:" + engine::UrlEncode(Value(parameters, "to"), "@") +
           Query({{"subject", Value(parameters, "subject")}, {"body", body}});
  }
  error = "Unknown network: " + network;
  return std::nullopt;
}

}  // namespace native
