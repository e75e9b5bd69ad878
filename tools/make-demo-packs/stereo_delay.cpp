/*
 * Runs a mono send through two circular lines that feed each other and adds both to the stereo
 * output; lines and filters start silent on each call.
 */
#include "stereo_delay.h"

#include <algorithm>

#include "svf_filter.h"

namespace demo_packs {

StereoDelay::StereoDelay(size_t delayFrames, float feedback, float dampHz)
    : delayFrames_(std::max<size_t>(1, delayFrames)), feedback_(feedback), dampHz_(dampHz) {}

void StereoDelay::Process(const std::vector<float>& send, StereoBuffer& out, float wet) {
  std::vector<float> lineL(delayFrames_, 0.0f), lineR(delayFrames_, 0.0f);
  SvfFilter lowL, lowR, highL(SvfFilter::Mode::HighPass), highR(SvfFilter::Mode::HighPass);
  lowL.Set(dampHz_, 0.0f);
  lowR.Set(dampHz_, 0.0f);
  highL.Set(180.0f, 0.0f);
  highR.Set(180.0f, 0.0f);
  size_t pos = 0;
  const size_t n = std::min(send.size(), out.Frames());
  for (size_t i = 0; i < n; ++i) {
    // Reading the slot before overwriting it delays by exactly delayFrames_: with 100, a click at
    // frame 0 returns left at 100, then right at 200.
    float outL = lineL[pos], outR = lineR[pos];
    lineL[pos] = highL.Process(lowL.Process(send[i] + outR * feedback_));
    lineR[pos] = highR.Process(lowR.Process(outL * feedback_));
    out.left[i] += outL * wet;
    out.right[i] += outR * wet;
    if (++pos == delayFrames_) pos = 0;
  }
}

}  // namespace demo_packs
