/*
 * Performs blocking and frame-polled HTTP transfers and turns each outcome into text, a saved
 * file, an event or an exception. Text GET, file GET and form POST build a request, send it and
 * judge the response through IsSuccess, with Failure supplying the wording for logs and errors;
 * the frame-polled POST relies on the fetch's own error text. A file download streams into a
 * temporary file and moves through checks for stop, write error, status and length before the
 * rename. Threads share an atomic stop flag, the last POST result under resultMutex_ and the
 * reachability override under its own mutex.
 */
#include "framework/velto_network.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/core/node.h"
#include "engine/core/single_instance.h"
#include "engine/web/http_client.h"
#include "engine/web/web_fetch.h"
#include "framework/velto_logger.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

const VeltoLogger& Logger() {
  static const auto logger = VeltoLogger::GetInstance("VeltoNetwork: ");
  return *logger;
}

std::mutex reachabilityMutex;
// Hands out a reference to the static itself, so callers must hold reachabilityMutex for as long
// as they use it.
std::function<engine::NetworkReachability()>& ReachabilityOverride() {
  static std::function<engine::NetworkReachability()> reachability;
  return reachability;
}

// Both halves count: a transfer can finish without error and still carry a 404, and a status alone
// does not prove that the transfer ended well. 204 passes, 304 does not.
bool IsSuccess(const engine::HttpResponse& response) {
  return response.ok() && response.status >= 200 && response.status < 300;
}

// Why a response is not a success, for logs and errors: never its body.
std::string Failure(const engine::HttpResponse& response) {
  // The transport error comes first, since the status says little when the exchange itself broke.
  // An empty status line falls back to the number, such as "status 503".
  if (!response.ok()) return response.error;
  if (response.status >= 300 && response.status < 400) return response.statusLine + " (redirects are not followed)";
  return response.statusLine.empty() ? "status " + std::to_string(response.status) : response.statusLine;
}

// Keeps the list's order and repeated names, which a map would lose.
std::vector<engine::HttpField> Form(const std::vector<UrlParam>& params) {
  std::vector<engine::HttpField> form;
  form.reserve(params.size());
  for (const auto& p : params) form.push_back({p.name, p.value});
  return form;
}

// A name in the destination's own folder, so the final rename never crosses file systems.
fs::path TemporaryBeside(const fs::path& destination) {
  // The generator is not safe for concurrent use, so the lock covers each draw when several
  // threads download at once.
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard lock(mutex);
  // ".part-" takes 6 characters, the number 16 hex digits and the terminator 1: 23 of the 24
  // bytes. A destination "a.bin" gives ".a.bin.part-" plus the digits.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".part-%016llx", static_cast<unsigned long long>(random()));
  return destination.parent_path() / ("." + destination.filename().string() + suffix);
}

}  // namespace

std::atomic<bool> VeltoNetwork::stopDownload_{false};
std::mutex VeltoNetwork::resultMutex_;
std::string VeltoNetwork::postRequestResult_;
VeltoNetwork* VeltoNetwork::instance_ = nullptr;
engine::Event<> VeltoNetwork::ErrorWebDownload;

void VeltoNetwork::Awake() {
  // A component that loses the claim leaves here, before it could clear a stop request meant for a
  // running download.
  if (!engine::ClaimSingleInstance(*this, instance_)) return;
  stopDownload_ = false;
}

void VeltoNetwork::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the surviving instance.
  if (instance_ == this) instance_ = nullptr;
}

bool VeltoNetwork::IsConnected() {
  std::function<engine::NetworkReachability()> reachability;
  {
    // The function is copied under the lock and called after it, so a replacement may itself call
    // SetReachabilityForTests without deadlock.
    std::lock_guard lock(reachabilityMutex);
    reachability = ReachabilityOverride();
  }
  const auto state = reachability ? reachability() : engine::Device::InternetReachability();
  return state != engine::NetworkReachability::NotReachable;
}

void VeltoNetwork::SetReachabilityForTests(std::function<engine::NetworkReachability()> reachability) {
  std::lock_guard lock(reachabilityMutex);
  ReachabilityOverride() = std::move(reachability);
}

std::string VeltoNetwork::GetRequest(const std::string& url, const std::string& urlParams) {
  engine::HttpRequest request;
  // The parameters are appended exactly as given: the caller supplies the "?" and any escaping,
  // for example "?id=5".
  request.url = url + urlParams;
  request.headers = {{"User-Agent", kUserAgent}, {"Content-Type", "application/x-www-form-urlencoded"}};
  request.connectTimeoutMs = textTimeoutMs;
  request.timeoutMs = textTimeoutMs;
  request.maxBodyBytes = kMaxTextBytes;
  const auto response = engine::HttpClient().Send(request);
  if (!IsSuccess(response)) {
    Logger().LogWarning("GET failed: " + Failure(response));
    ErrorWebDownload.Raise();
    return {};
  }
  return response.body;
}

std::string VeltoNetwork::FileGetRequest(const std::string& url, const std::string& urlParams,
                                         const std::string& filePathToDownload) {
  // Lowers the stop flag on every way out, exceptions included, so one stop does not end the next
  // download too. Because nothing clears it on entry, a stop raised just before the call still
  // takes effect.
  struct ClearFlag {
    ~ClearFlag() { stopDownload_ = false; }
  } clearFlag;
  const fs::path destination(filePathToDownload);
  // A path that ends in a slash has no file name; it is refused before anything is created on
  // disk.
  if (destination.filename().empty()) throw VeltoNetworkError("No file name in " + filePathToDownload);
  const fs::path temporary = TemporaryBeside(destination);
  // The "x" makes creation exclusive: an existing file of that name fails the open instead of
  // being overwritten.
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) throw VeltoNetworkError("Cannot write " + temporary.string());
  std::vector<char> buffer(kBlockBytes);
  // Must precede the first write. The stream uses this memory until it is closed, so each return
  // below closes the file while buffer is still alive.
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  // Works with the file open or already closed, since file is null after a close. The error_code
  // overload keeps a failed removal from throwing over the error being reported.
  auto discard = [&] {
    if (file) std::fclose(file);
    file = nullptr;
    std::error_code ec;
    fs::remove(temporary, ec);
  };

  engine::HttpRequest request;
  request.url = url + urlParams;
  request.headers = {{"User-Agent", kUserAgent}};
  request.connectTimeoutMs = textTimeoutMs;
  request.timeoutMs = fileTimeoutMs;
  request.maxBodyBytes = maxFileBytes;
  request.cancel = &stopDownload_;
  std::size_t received = 0;
  bool writeFailed = false;
  const auto response = engine::HttpClient().Download(request, [&](std::string_view block) {
    if (stopDownload_) return false;
    // A short write is remembered in writeFailed because the response alone could not tell a full
    // disk from a network failure.
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) {
      writeFailed = true;
      return false;
    }
    received += block.size();
    return true;
  });
  // Checked before the other outcomes: a stopped transfer may also look like a failed one, and a
  // stop must return empty text instead of throwing.
  if (stopDownload_) {
    discard();
    Logger().Log("Download stopped: " + filePathToDownload);
    return {};
  }
  if (writeFailed) {
    discard();
    throw VeltoNetworkError("Writing " + filePathToDownload + " failed");
  }
  if (!IsSuccess(response)) {
    discard();
    throw VeltoNetworkError("Download of " + filePathToDownload + " failed: " + Failure(response));
  }
  const std::string announced = response.Header("Content-Length");
  // Compared as text, so "1000" announced with 900 bytes received fails. Without the header there
  // is nothing to compare and the check is skipped.
  if (!announced.empty() && announced != std::to_string(received)) {
    discard();
    throw VeltoNetworkError("Download of " + filePathToDownload + " is incomplete");
  }
  // fflush passes the stream's buffer to the system and fsync then pushes it to disk; both come
  // before the rename so that the final name does not appear ahead of its data.
  const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  std::error_code ec;
  // The comma runs the rename and then tests ec. A failed flush or close short-circuits it,
  // leaving an existing destination as it was.
  if (!flushed || !closed || (fs::rename(temporary, destination, ec), ec)) {
    discard();
    throw VeltoNetworkError("Saving " + filePathToDownload + " failed");
  }
  return "Downloaded file : " + filePathToDownload;
}

void VeltoNetwork::StopDownload() { stopDownload_ = true; }

bool VeltoNetwork::stopDownload() { return stopDownload_; }

std::string VeltoNetwork::PostRequest(const std::string& url, const std::vector<UrlParam>& urlParams) {
  engine::HttpClient client;
  client.connectTimeoutMs = textTimeoutMs;
  client.timeoutMs = textTimeoutMs;
  engine::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.form = Form(urlParams);
  request.headers = {{"User-Agent", kUserAgent}};
  request.maxBodyBytes = kMaxTextBytes;
  const auto response = client.Send(request);
  if (!IsSuccess(response)) throw VeltoNetworkError("POST failed: " + Failure(response));
  // The lock is taken after the transfer, so readers of the last result never wait on the network,
  // and a failed POST has already thrown without touching it.
  std::lock_guard lock(resultMutex_);
  postRequestResult_ = response.body;
  return response.body;
}

// The arguments are taken by value because the routine suspends and may outlive the caller's
// strings.
engine::Routine VeltoNetwork::PostRequestAsync(std::string url, std::vector<UrlParam> urlParams) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.form = Form(urlParams);
  request.maxBodyBytes = kMaxTextBytes;
  engine::WebFetch fetch(request);
  co_await fetch;
  if (!fetch.error().empty()) {
    Logger().LogWarning("POST failed: " + fetch.error());
    co_return;
  }
  // Locked only after the co_await: a mutex held across a suspension would block other threads for
  // whole frames.
  std::lock_guard lock(resultMutex_);
  postRequestResult_ = fetch.text();
}

std::string VeltoNetwork::postRequestResult() {
  std::lock_guard lock(resultMutex_);
  return postRequestResult_;
}

}  // namespace framework
