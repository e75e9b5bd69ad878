/*
 * Splits the address with views into the input, cutting query and fragment first so that an '@' or
 * '/' inside them cannot shift the host.
 */
#include "engine/web/url_for_log.h"

namespace engine {

std::string UrlForLog(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "(address)";
  const std::size_t hostStart = scheme + 3;
  std::string_view rest = url.substr(hostStart);
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string_view authority = rest.substr(0, rest.find('/'));
  const std::string_view path = rest.substr(authority.size());
  // The last '@' ends the user part: "u:p@x@host" leaves "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(url.substr(0, hostStart)) + std::string(authority) + std::string(path);
}

}  // namespace engine
