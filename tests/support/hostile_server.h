#pragma once
// A badly behaved HTTP server on 127.0.0.1 for the tests of everything that reads from the
// network: every request it accepts gets the answer of its mode, except the paths given to
// Serve(), which get an ordinary 200 with their body. It runs on its own threads for the life of
// the object; the destructor ends every connection and joins them.
//
//   HostileServer server(HostileServer::Mode::Stall);
//   WebFetch fetch(server.Url("/info.json"));   // never answered
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/http_request.h"

namespace testing_support {

class HostileServer {
 public:
  enum class Mode {
    Stall,           // reads the request and never answers
    Trickle,         // headers without a length, then one byte per trickleIntervalMs
    Endless,         // headers without a length, then a body that never ends
    LieAboutLength,  // announces `announcedLength` bytes, then sends far more
  };

  explicit HostileServer(Mode mode, std::uint64_t announcedLength = 1024);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  // Answers `path` normally. Call before the first request.
  void Serve(const std::string& path, std::string body);

  std::string Url(const std::string& path) const;
  int port() const { return port_; }
  // Body bytes sent so far in the mode's answers.
  std::uint64_t bytesSent() const { return bytesSent_.load(); }
  // Requests accepted so far, and connections whose handling has ended (the client hung up, or
  // the answer was complete).
  int requests() const { return requests_.load(); }
  int finished() const { return finished_.load(); }
  // Requests answered in the server's mode (not by a path given to Serve()).
  int hostileRequests() const { return hostileRequests_.load(); }

  int trickleIntervalMs = 250;
  // The status line's code of the mode's answers.
  int status = 200;

 private:
  void AcceptLoop();
  void Handle(int fd);
  void Answer(int fd);
  bool SendAll(int fd, const std::string& data);
  bool SendBody(int fd, std::size_t bytes);

  Mode mode_;
  std::uint64_t announcedLength_;
  int listenFd_ = -1;
  int port_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> bytesSent_{0};
  std::atomic<int> requests_{0};
  std::atomic<int> finished_{0};
  std::atomic<int> hostileRequests_{0};
  std::map<std::string, std::string> served_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> handlers_;
  std::thread acceptor_;
};

// Sets the engine's default stall limit for the life of the object (tests want short ones).
class StallLimitScope {
 public:
  explicit StallLimitScope(long seconds) : previous_(engine::HttpRequest::DefaultStallSeconds()) {
    engine::HttpRequest::SetDefaultStallSeconds(seconds);
  }
  ~StallLimitScope() { engine::HttpRequest::SetDefaultStallSeconds(previous_); }

 private:
  long previous_;
};

}  // namespace testing_support
