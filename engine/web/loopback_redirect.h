#pragma once
// A one-shot listener on 127.0.0.1 for a browser sign-in's redirect: it answers the first request
// for `path` with a short page telling the user to return to the app, and hands its query
// parameters to the waiting thread. Listens on its own thread from construction. Any thread.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class LoopbackRedirect {
 public:
  explicit LoopbackRedirect(const std::string& path = "/callback");
  ~LoopbackRedirect();
  LoopbackRedirect(const LoopbackRedirect&) = delete;
  LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

  bool listening() const;
  // "http://127.0.0.1:PORT/callback"
  std::string redirectUri() const;
  // The redirect's query parameters, or nothing after `timeout`.
  std::optional<std::map<std::string, std::string>> Wait(std::chrono::milliseconds timeout);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// `bytes` random bytes from the system's generator, as base64url without padding.
std::string RandomToken(std::size_t bytes);
// base64url (no padding) of the SHA-256 of `text`: a PKCE code challenge.
std::string Sha256Base64Url(const std::string& text);
// Compares in time independent of where the texts differ.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

}  // namespace engine
