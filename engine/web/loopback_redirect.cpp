/*
 * Runs a small HTTP server on its own thread and passes one request's query parameters to a
 * waiting caller, beside helpers for random tokens, hashes and comparison. The constructor binds
 * the port before the thread starts, so the redirect address is known at once. The handler and
 * Wait share the parameters under one mutex and a condition variable, and the destructor stops the
 * server before joining its thread.
 */
#include "engine/web/loopback_redirect.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {

struct LoopbackRedirect::State {
  httplib::Server server;
  std::thread thread;
  int port = -1;
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<std::map<std::string, std::string>> params;
};

LoopbackRedirect::LoopbackRedirect(const std::string& path) : state_(std::make_shared<State>()) {
  State* s = state_.get();
  s->server.Get(path, [s](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(s->mutex);
      // The first request wins: a later one gets 410 and cannot replace parameters Wait may
      // already have returned.
      if (s->params) {
        res.status = 410;
        return;
      }
      std::map<std::string, std::string> params;
      // emplace keeps the first value when a key repeats in the query.
      for (const auto& [key, value] : req.params) params.emplace(key, value);
      s->params = std::move(params);
    }
    s->arrived.notify_all();
    res.set_content("<html><body><p>Signed in. You can return to Twin Deck.</p></body></html>", "text/html");
  });
  s->port = s->server.bind_to_any_port("127.0.0.1");
  // A failed bind leaves the port negative, so no thread starts and the destructor has nothing to
  // join.
  if (s->port > 0) s->thread = std::thread([s] { s->server.listen_after_bind(); });
}

LoopbackRedirect::~LoopbackRedirect() {
  if (state_->thread.joinable()) {
    // stop() acts only on a running server, so give a just-started thread up to about two seconds
    // to begin listening.
    for (int i = 0; i < 2000 && !state_->server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state_->server.stop();
    state_->thread.join();
  }
}

bool LoopbackRedirect::listening() const { return state_->port > 0; }

std::string LoopbackRedirect::redirectUri() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/callback";
}

std::optional<std::map<std::string, std::string>> LoopbackRedirect::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // The predicate covers a redirect that came before this call and ignores spurious wake-ups.
  state_->arrived.wait_for(lock, timeout, [&] { return state_->params.has_value(); });
  return state_->params;
}

namespace {

std::string Base64Url(const unsigned char* data, std::size_t size) {
  // Four characters per started group of three bytes, plus the terminating NUL: 32 bytes need 45,
  // and give 43 characters once the padding is dropped.
  std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), data, int(size));
  std::string text(reinterpret_cast<char*>(out.data()), std::size_t(n));
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

}  // namespace

std::string RandomToken(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (RAND_bytes(random.data(), int(bytes)) != 1) throw std::runtime_error("no random bytes");
  return Base64Url(random.data(), random.size());
}

std::string Sha256Base64Url(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return Base64Url(digest, sizeof digest);
}

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine
