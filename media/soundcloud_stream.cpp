#include "media/soundcloud_stream.h"

#include <condition_variable>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/core/background_threads.h"
#include "engine/web/http_client.h"
#include "media/soundcloud_request.h"

namespace media {

struct SoundCloudStream::State {
  std::atomic<bool> abort{false};
  std::atomic<std::size_t> received{0};
  mutable std::mutex mutex;
  mutable std::condition_variable finished;
  bool done = false;
  std::string error;
  engine::SoundClipPtr clip;

  // The three fields change under one lock, so a reader that sees done also finds the final error
  // and clip.
  void Finish(std::string failure, engine::SoundClipPtr result) {
    std::lock_guard lock(mutex);
    error = std::move(failure);
    clip = std::move(result);
    done = true;
    finished.notify_all();
  }
};

std::shared_ptr<SoundCloudStream> SoundCloudStream::Failed(std::string error) {
  auto state = std::make_shared<State>();
  state->Finish(std::move(error), nullptr);
  return std::shared_ptr<SoundCloudStream>(new SoundCloudStream(state));
}

std::shared_ptr<SoundCloudStream> SoundCloudStream::Start(std::string mediaUrl, std::string name,
                                                          const SoundCloudSettings& settings) {
  if (!SoundCloudSettings::IsAllowedAddress(mediaUrl)) return Failed("the stream address is not https");
  auto state = std::make_shared<State>();
  engine::HttpRequest request;
  request.url = std::move(mediaUrl);
  request.headers = {{"User-Agent", SoundCloudRequest::kUserAgent}};
  request.connectTimeoutMs = settings.timeoutMs;
  request.caBundlePath = settings.caBundlePath;
  // The stall limit ends a stream that stops or trickles, and the worker with it; the sink below
  // caps the body.
  request.maxBodyBytes = 0;
  engine::BackgroundThreads::Start([state, request = std::move(request), name = std::move(name)]() mutable {
    // Dropping the stream stops the transfer at once, even while nothing arrives.
    request.cancel = &state->abort;
    std::vector<unsigned char> body;
    bool tooLarge = false;
    const auto response = engine::HttpClient().Download(request, [&](std::string_view block) {
      if (state->abort || engine::BackgroundThreads::Stopping()) return false;
      if (body.size() + block.size() > kMaxBytes) {
        tooLarge = true;
        return false;
      }
      body.insert(body.end(), block.begin(), block.end());
      state->received = body.size();
      return true;
    });
    if (state->abort) return state->Finish("aborted", nullptr);
    if (tooLarge) return state->Finish("the stream is larger than " + std::to_string(kMaxBytes >> 20) + " MB", nullptr);
    if (!response.ok()) return state->Finish(response.error, nullptr);
    if (response.status >= 300) return state->Finish(response.statusLine + " (redirects are not followed)", nullptr);
    engine::DecodedAudio decoded = engine::DecodeAudio(body, engine::AudioType::Mpeg, name);
    if (!decoded.clip) return state->Finish("the stream does not decode: " + decoded.error, nullptr);
    state->Finish({}, std::move(decoded.clip));
  });
  return std::shared_ptr<SoundCloudStream>(new SoundCloudStream(state));
}

// Raises the flag without waiting for the worker, which reads it on each block and once after the
// download; a decode already begun runs to its end.
SoundCloudStream::~SoundCloudStream() { state_->abort = true; }

bool SoundCloudStream::isDone() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

std::size_t SoundCloudStream::receivedBytes() const { return state_->received; }

std::string SoundCloudStream::error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

engine::SoundClipPtr SoundCloudStream::clip() const {
  std::lock_guard lock(state_->mutex);
  return state_->clip;
}

void SoundCloudStream::Wait() const {
  std::unique_lock lock(state_->mutex);
  // The predicate also covers a Finish that ran before the wait began.
  state_->finished.wait(lock, [&] { return state_->done; });
}

}  // namespace media
