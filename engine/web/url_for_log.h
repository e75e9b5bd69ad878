#pragma once
// An address as it may be written to a log: "scheme://host[:port]/path" with any user name,
// password, query and fragment removed, since those are where secrets travel ("user:pw@",
// "?token=..."). What is not an address of that form is logged as "(address)".
#include <string>
#include <string_view>

namespace engine {

std::string UrlForLog(std::string_view url);

}  // namespace engine
