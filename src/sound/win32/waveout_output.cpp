// The mix through the system's waveOut (winmm, part of every Windows): three
// buffers of 512 frames queued, each refilled from the mix on a thread of
// its own as soon as the system hands it back, which it signals on an event.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "sound/output.h"

namespace sound {
namespace {

constexpr int kBuffers = 3;

class WaveOut final : public Output {
 public:
  // Pulls and queues all three buffers on the caller's thread before the refilling thread exists,
  // so the caller must not hold a lock that Pull takes.
  WaveOut(HWAVEOUT device, HANDLE done, FrameSource& source) : device_(device), done_(done), source_(source) {
    for (Buffer& b : buffers_) {
      // Sized once and not resized after, since the header keeps a bare pointer to these values.
      b.frames.assign(2 * kDeviceFrames, 0);
      b.header.lpData = reinterpret_cast<LPSTR>(b.frames.data());
      b.header.dwBufferLength = static_cast<DWORD>(b.frames.size() * sizeof(int16_t));
      ::waveOutPrepareHeader(device_, &b.header, sizeof b.header);
      Refill(b);
    }
    thread_ = std::thread([this] { Run(); });
  }
  // The stop flag is set before the event, so the woken thread sees it. The thread is joined
  // before the reset, which marks the queued buffers done and would otherwise have them refilled.
  // Only then can the headers be unprepared and the device closed, with the event it signals
  // closed last.
  ~WaveOut() override {
    stop_ = true;
    ::SetEvent(done_);
    thread_.join();
    ::waveOutReset(device_);
    for (Buffer& b : buffers_) ::waveOutUnprepareHeader(device_, &b.header, sizeof b.header);
    ::waveOutClose(device_);
    ::CloseHandle(done_);
  }
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;
  [[nodiscard]] const char* Name() const override { return "waveOut"; }

 private:
  struct Buffer {
    std::vector<int16_t> frames;
    WAVEHDR header{};
  };

  void Refill(Buffer& b) {
    source_.Pull(b.frames.data(), kDeviceFrames);
    // Cleared before the write: the system sets it again once the buffer is played, and clearing
    // it later could lose that mark.
    b.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    ::waveOutWrite(device_, &b.header, sizeof b.header);
  }

  void Run() {
    while (!stop_) {
      ::WaitForSingleObject(done_, INFINITE);
      // Two buffers finished before a wait leave just one signal on the event, so a wake looks at
      // each buffer's flag.
      for (Buffer& b : buffers_)
        if (!stop_ && (b.header.dwFlags & WHDR_DONE) != 0) Refill(b);
    }
  }

  HWAVEOUT device_;
  HANDLE done_;
  FrameSource& source_;
  std::array<Buffer, kBuffers> buffers_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> OpenOutput(FrameSource& source) {
  const HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (done == nullptr) return OpenNoOutput();
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 48'000;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 48'000 * 4;
  HWAVEOUT device = nullptr;
  if (::waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) !=
      MMSYSERR_NOERROR) {
    ::CloseHandle(done);
    return OpenNoOutput();
  }
  // The output now owns both the device and the event; the source is only referred to and must
  // outlive it.
  return std::make_unique<WaveOut>(device, done, source);
}

}  // namespace sound
