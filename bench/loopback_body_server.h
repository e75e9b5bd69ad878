#pragma once
// For the download benchmarks: a cpp-httplib server on 127.0.0.1 serving one body (with its
// length) in 1 MiB blocks on its own thread, and the median of a few timed runs.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LoopbackBodyServer {
 public:
  // `body` must outlive the server.
  LoopbackBodyServer(const std::string& body, const std::string& path) : path_(path) {
    server_.Get(path, [&body](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body.size(), "application/octet-stream",
                               [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body.data() + offset, std::min<size_t>(length, 1 << 20));
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackBodyServer() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + path_; }

 private:
  httplib::Server server_;
  std::string path_;
  int port_ = -1;
  std::thread thread_;
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
