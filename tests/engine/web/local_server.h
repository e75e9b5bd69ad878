#pragma once
// A cpp-httplib server on 127.0.0.1 with an ephemeral port, listening on its own thread for the
// life of the object. Routes are added before Start(). `Gate` lets a handler stall until the test
// opens it (it also opens by itself after a few seconds so a failing test cannot hang).
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/wait_until.h"

namespace web_test {

class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Returns whether the test opened it.
  bool Wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class LocalServer {
 public:
  LocalServer() : LocalServer(std::make_unique<httplib::Server>(), "http") {}
  // A TLS server presenting `certificate` (the caller keeps its own references).
  LocalServer(X509* certificate, EVP_PKEY* key)
      : LocalServer(std::make_unique<httplib::SSLServer>(certificate, key), "https") {}

  httplib::Server& routes() { return *server_; }

  void Start() {
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // The socket already listens: requests wait in its backlog until the loop below accepts them.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  ~LocalServer() {
    if (!thread_.joinable()) return;
    testing_support::WaitUntil([this] { return server_->is_running(); });
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
  }

 private:
  LocalServer(std::unique_ptr<httplib::Server> server, std::string scheme)
      : server_(std::move(server)), scheme_(std::move(scheme)) {}

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace web_test
