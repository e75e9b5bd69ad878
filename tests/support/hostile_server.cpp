/*
 * Accepts loopback connections on one thread and answers each on a thread of its own, either with
 * a registered body or with the misbehaviour of the chosen mode. A handler reads the request head,
 * picks the answer by path and sends until it is done, the client leaves or the server stops. The
 * stop flag is polled between short waits, and the counters are atomics that a test can read while
 * handlers run. Sockets stay open until the destructor, which relies on a strict shutdown order.
 */
#include "support/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {
namespace {

// Waits up to `ms` for `fd` to become readable; false when the wait ran out.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// Whether the client has closed its side (or the connection broke).
bool PeerGone(int fd) {
  // Peeking leaves the byte in the queue. A result of 0 means the client closed its side, while
  // EAGAIN only means that nothing has arrived yet.
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

HostileServer::HostileServer(Mode mode, std::uint64_t announcedLength)
    : mode_(mode), announcedLength_(announcedLength) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0 in the bind, so the system picks a free one, and getsockname then tells
  // which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the hostile test server cannot listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HostileServer::~HostileServer() {
  // The acceptor ends first, so both lists stop growing. Shutdown then wakes handlers blocked in a
  // send, and descriptors are closed only after the joins, so no handler can touch a reused
  // number.
  stopping_ = true;
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& handler : handlers_) handler.join();
  for (int fd : connections_) ::close(fd);
  ::close(listenFd_);
}

void HostileServer::Serve(const std::string& path, std::string body) { served_[path] = std::move(body); }

std::string HostileServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HostileServer::AcceptLoop() {
  while (!stopping_) {
    if (!Readable(listenFd_, 50)) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.push_back(fd);
    handlers_.emplace_back([this, fd] { Handle(fd); });
  }
}

bool HostileServer::SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size() && !stopping_) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the test process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return sent == data.size();
}

bool HostileServer::SendBody(int fd, std::size_t bytes) {
  if (!SendAll(fd, std::string(bytes, 'x'))) return false;
  // Counts whole blocks only: one that is cut off midway adds nothing.
  bytesSent_ += bytes;
  return true;
}

void HostileServer::Handle(int fd) {
  Answer(fd);
  ++finished_;
}

void HostileServer::Answer(int fd) {
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
    if (!Readable(fd, 50)) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  if (stopping_) return;
  ++requests_;
  // In "GET /info.json HTTP/1.1" the path starts at 4 and the next space is at 14, which gives the
  // ten characters "/info.json".
  const auto pathStart = request.find(' ') + 1;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  // The map is read without a lock, which is why it must be filled before requests arrive.
  if (const auto served = served_.find(path); served != served_.end()) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(served->second.size()) +
                    "\r\nConnection: close\r\n\r\n" + served->second);
    return;
  }
  ++hostileRequests_;
  if (mode_ == Mode::Stall) {
    while (!stopping_ && !PeerGone(fd)) Readable(fd, 50);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Hostile\r\nContent-Type: application/octet-stream\r\n";
  if (mode_ == Mode::LieAboutLength) head += "Content-Length: " + std::to_string(announcedLength_) + "\r\n";
  if (!SendAll(fd, head + "Connection: close\r\n\r\n")) return;
  if (mode_ == Mode::Trickle) {
    while (!stopping_ && SendBody(fd, 1)) {
      // Serves as the pause between bytes, and ends early when the client hangs up because a
      // closed socket polls as readable.
      Readable(fd, trickleIntervalMs);
      if (PeerGone(fd)) return;
    }
    return;
  }
  // Shared by the endless and the lying mode: with the default length of 1024, the first block of
  // 65536 bytes already exceeds the announcement.
  while (!stopping_ && SendBody(fd, 64 * 1024)) {
  }
}

}  // namespace testing_support
