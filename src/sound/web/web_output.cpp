// The mix through the page's Web Audio. Browsers start audio only in
// answer to the user's pressing a key or clicking on the page, so a program
// that can sound listens for that first gesture from its start (this file
// is linked only into such programs), and the page says so until it comes
// (Module's rasterAudioWaiting and rasterAudioStarted, web/page.html.in).
// Then a 48 kHz context asks for 512 frames at a time through a script
// processor, which runs on the page's one thread while the program waits
// (Asyncify), and takes them from the mix, or silence before the first
// sound call. Under node there is no page: no output.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "sound/output.h"

namespace sound {
namespace {

FrameSource* source = nullptr;
std::vector<int16_t> frames(2 * kDeviceFrames);

class WebAudio final : public Output {
 public:
  ~WebAudio() override;
  [[nodiscard]] const char* Name() const override { return "Web Audio"; }
};

// Returns 1 when the page has Web Audio, whose context then starts at the
// first key or click.
EM_JS(int, web_audio_listen, (int frames_per_call), {
  const Context = typeof window == 'object' && (window.AudioContext || window.webkitAudioContext);
  if (!Context) return 0;
  // peak and frames: what has been played, for the page's tests.
  const audio = Module.rasterAudio = {context: null, node: null, peak: 0, frames: 0};
  const start = () => {
    removeEventListener('keydown', start, true);
    removeEventListener('pointerdown', start, true);
    if (audio.context || Module.rasterAudio !== audio) return;
    audio.context = new Context({sampleRate: 48000});
    audio.node = audio.context.createScriptProcessor(frames_per_call, 0, 2);
    audio.node.onaudioprocess = (event) => {
      const out = event.outputBuffer;
      const left = out.getChannelData(0);
      const right = out.getChannelData(1);
      for (let at = 0; at < out.length; at += frames_per_call) {
        const pcm = _raster_web_audio_pull() >> 1;
        const n = Math.min(frames_per_call, out.length - at);
        for (let i = 0; i < n; ++i) {
          const l = HEAP16[pcm + 2 * i];
          const r = HEAP16[pcm + 2 * i + 1];
          left[at + i] = l / 32768;
          right[at + i] = r / 32768;
          audio.peak = Math.max(audio.peak, Math.abs(l), Math.abs(r));
        }
        audio.frames += n;
      }
    };
    audio.node.connect(audio.context.destination);
    audio.context.resume();
    if (Module.rasterAudioStarted) Module.rasterAudioStarted();
  };
  addEventListener('keydown', start, true);
  addEventListener('pointerdown', start, true);
  if (Module.rasterAudioWaiting) Module.rasterAudioWaiting();
  return 1;
});

EM_JS(void, web_audio_close, (), {
  const audio = Module.rasterAudio;
  Module.rasterAudio = null;
  if (audio && audio.node) audio.node.disconnect();
  if (audio && audio.context) audio.context.close();
});

const bool page_has_audio = web_audio_listen(kDeviceFrames) != 0;

WebAudio::~WebAudio() {
  web_audio_close();
  source = nullptr;
}

}  // namespace

std::unique_ptr<Output> OpenOutput(FrameSource& from) {
  if (!page_has_audio) return OpenNoOutput();
  source = &from;
  return std::make_unique<WebAudio>();
}

}  // namespace sound

// The next frames of the mix, for the page's audio callback: the address of
// 512 interleaved frames.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* raster_web_audio_pull() {
  if (sound::source != nullptr)
    sound::source->Pull(sound::frames.data(), sound::kDeviceFrames);
  else
    std::fill(sound::frames.begin(), sound::frames.end(), int16_t{0});
  return sound::frames.data();
}
