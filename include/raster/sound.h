// Sound: the PC speaker as DOS programs had it (Sound, NoSound and the ports
// behind them) and a small mixer of samples and tones beside it. Link
// raster::sound.
//
// Everything is heard in the emulated machine's time, the monotonic clock of
// Milliseconds and the retrace: a call takes effect at the mix frame of the
// moment it is made (a port write at the timer tick of its moment), so a
// tone started, and stopped 500 ms later, lasts 24,000 frames on every host,
// headless included. Where a device has taken frames ahead of that moment,
// the call takes effect at the first frame not yet mixed; where it has
// fallen behind that moment by more than its buffer of 512 frames (it
// stalled, or was slow to start), the call skips the frames it missed but
// the last 512, so that it goes on within 512 frames of the clock. The mix is 16-bit stereo
// at 48,000 frames a second. It goes to the system's audio device, opened at
// the first sound call (SDL2 audio, with any SDL_AUDIODRIVER; waveOut on
// Windows; Web Audio in the browser, from the page's first key or click);
// RASTER_AUDIO=none opens none, and neither does RASTER_DISPLAY=headless
// unless RASTER_AUDIO=device. Where no device opens the program runs on,
// silent. RASTER_AUDIO_SNAPSHOT=NAME.wav writes what was played, from the
// program's start to its end: every frame the device took, and while there
// is none (before it opens, or where none opens, headless for one) every
// frame mixed up to the end, as a 16-bit stereo 48 kHz WAV file,
// with the picture snapshot's rules (a new file, or a regular one replaced
// whole; never a partial file; a name with another extension than .wav is
// refused), if the program made a sound call; a snapshot that cannot be written is
// reported on standard error as "audio snapshot: ..." and a program that
// ended with 0 ends with 101 instead.
//
// How a frame is made, exactly (the tests hold a reference to these rules):
// - The speaker sounds while port 61h has both bit 0 (timer 2's gate) and bit
//   1 (speaker data) set: +8,192 while timer 2's output is high, -8,192
//   while it is low, 0 otherwise. A frame n covers the timer ticks t with
//   ceil(n * 1,193,182 / 48,000) <= t < ceil((n + 1) * 1,193,182 / 48,000);
//   its speaker value is the sum of those ticks' levels * 8,192 divided by
//   their number, truncated toward zero. The same value goes to both sides.
// - A voice's source value s is a 16-bit value per side (a mono source gives
//   both sides the same). Samples are resampled by linear interpolation:
//   the position is a 32.32 fixed-point frame number of the source that
//   starts at 0 and grows by step = round(rate * pitch * 2^32 / 48,000) each
//   mix frame; with i its whole part and f the top 16 bits of its fraction,
//   s = a + ((b - a) * f >> 16), a frame i's value and b frame i + 1's (the
//   first frame's when looping, else frame i's again at the end). A sample
//   that does not loop ends when i reaches its length; one that loops goes
//   on at i modulo its length.
// - Tones keep a 32-bit phase p that starts at 0 and grows by
//   round(hz * pitch * 2^32 / 48,000), wrapping, each frame: square +32,767 while
//   p < round(duty * 2^32), else -32,767; saw (p >> 16) - 32,768; triangle
//   2 * v - 32,768 for v = p >> 15 in the first half of the period (p <
//   2^31) and v = 65,535 - (p - 2^31 >> 15) in the second, so it runs from
//   -32,768 up to 32,766 and back; sine round(32,767 * sin(2 pi p / 2^32));
//   noise holds a value that changes at the tone's first frame and at the
//   frame after each wrap of p: x is 32 bits, starting at 2,463,534,242, and
//   each change makes x ^= x << 13, x ^= x >> 17, x ^= x << 5, the value
//   then being the top 16 bits of x as a signed number.
// - A tone's envelope e (0 to 65,536) over its frames k from its start:
//   attack A frames, e = 65,536 * (k + 1) / A; decay D frames, from 65,536
//   down to the sustain level S = round(sustain * 65,536), e = 65,536 -
//   (65,536 - S) * (j + 1) / D for the decay's frame j; then S. Release R
//   frames, from the level L of the frame before it (0 if there is none),
//   e = L - L * (j + 1) / R for the release's frame j; then the tone ends. Divisions
//   truncate; A, D and R are the phases' milliseconds * 48, and a phase of 0
//   frames is skipped. The release starts at frame length_ms * 48, or at
//   the frame of StopVoice's moment if that comes first.
// - A side's gain G = round(v * 65,536) * P >> 16, v being the volume
//   clamped to 0 to 1, P = round(min(1, 1 - p) * 65,536) on the left and
//   round(min(1, 1 + p) * 65,536) on the right, p the pan clamped to -1 to
//   1; a voice adds (s * e >> 16) * G >> 16 to the side (e = 65,536 for
//   samples). The sum of the speaker and the voices, as a 64-bit integer,
//   times round(m * 65,536) >> 16, m the master volume clamped to 0 to 16,
//   clipped to -32,768 to 32,767, is the frame. (>> on a negative number
//   rounds down.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace services {

// --- The PC speaker ---

// The DOS unit's speaker: sounds hz, as timer 2's square wave of 1,193,182
// div hz ticks (hz below 19 gives the longest, 65,536; above 596,591 the
// count is 1, which keeps the output high), through the ports:
// 43h := B6h, 42h := the count's low byte, then its high byte, 61h with
// bits 0 and 1 set. hz <= 0 is NoSound.
void Sound(int32_t hz);
// Silences the speaker: port 61h with bits 0 and 1 cleared.
void NoSound();

// Byte I/O with the emulated PC's ports, as Port[] had it: 42h (timer 2's
// count, low byte then high byte after a control word), 43h (the timer's
// control word; only B6h, timer 2 in mode 3, is emulated), 61h (bit 0 the
// gate, bit 1 the speaker data; reading gives bit 5 as timer 2's output
// now, the other bits as written). A new count restarts the wave at once,
// high first, as does the gate rising. Other ports ignore writes, and every
// port but 61h reads as 0.
void OutPortB(uint16_t port, uint8_t value);
[[nodiscard]] uint8_t InPortB(uint16_t port);

// --- The mixer ---

inline constexpr int32_t kMixRate = 48'000;  // frames a second
inline constexpr int kVoices = 16;           // voices that play at once

// Why a sound file was not loaded.
enum class SoundError {
  kNone,            // loaded
  kCannotOpen,      // the file cannot be opened or read
  kUnknownFormat,   // neither a RIFF WAVE file nor an Ogg Vorbis stream
  kUnsupported,     // a WAV that is not PCM 8/16-bit mono/stereo, or Ogg of more than 2 channels
  kDamaged,         // a chunk or a stream that ends early or contradicts itself
  kEmpty,           // no sound frames at all
};

// A short text for an error: "the file is damaged" and so on.
[[nodiscard]] const char* SoundErrorText(SoundError error);

// Decoded sound: 16-bit frames, interleaved when stereo, at their own rate.
struct Sample {
  int32_t rate = 0;      // frames a second, 1 to 384,000
  int32_t channels = 0;  // 1 or 2
  std::shared_ptr<const std::vector<int16_t>> frames;  // channels values a frame
  [[nodiscard]] size_t Length() const { return frames ? frames->size() / static_cast<size_t>(channels) : 0; }
};

// Decodes a WAV file (PCM 8-bit unsigned or 16-bit signed, mono or stereo,
// any rate, the extensible header too) or an Ogg Vorbis stream (one or two
// channels) into sample. Returns kNone, or the reason with sample unchanged.
// Never ends the program.
[[nodiscard]] SoundError DecodeSample(std::span<const std::byte> file, Sample& sample);
// Reads the file at path and decodes it as DecodeSample does.
[[nodiscard]] SoundError LoadSample(const std::string& path, Sample& sample);

// How a voice plays; may change while it plays (SetVoice).
struct VoiceSettings {
  double volume = 1.0;  // 0 to 1
  double pan = 0.0;     // -1 (left only) to 1 (right only); 0 both sides in full
  double pitch = 1.0;   // above 0: multiplies a sample's rate, a tone's hz
  bool loop = false;    // samples: start again at the end until StopVoice
};

enum class Wave { kSquare, kTriangle, kSaw, kSine, kNoise };

struct Envelope {
  int32_t attack_ms = 0;   // 0 to full
  int32_t decay_ms = 0;    // full to sustain
  double sustain = 1.0;    // 0 to 1
  int32_t release_ms = 0;  // to silence, after length_ms or StopVoice
};

struct Tone {
  Wave wave = Wave::kSquare;
  double hz = 440.0;       // 0 to 24,000
  double duty = 0.5;       // square: the part of the period at +32,767
  Envelope envelope;
  int32_t length_ms = 0;   // until the release starts; 0: until StopVoice
};

// Starts a sample or a tone on the lowest free voice, at this moment's mix
// frame. Returns the voice, 0 to kVoices - 1, or -1 when all are busy, the
// sample is empty or has no rate, the tone's hz is below 0 or the pitch is
// not above 0.
int PlaySample(const Sample& sample, const VoiceSettings& settings = {});
int PlayTone(const Tone& tone, const VoiceSettings& settings = {});
// Changes a playing voice's volume, pan, pitch and loop from this frame on.
void SetVoice(int voice, const VoiceSettings& settings);
// Stops a sample at once, or starts a tone's release; nothing for a voice
// that is free or out of range.
void StopVoice(int voice);
// True while the voice plays (a tone until its release has ended).
[[nodiscard]] bool VoicePlaying(int voice);
// Every voice's volume, 0 to 16 (above 1 amplifies); 1 by default. Applies
// to the speaker too.
void SetMasterVolume(double volume);

}  // namespace services
