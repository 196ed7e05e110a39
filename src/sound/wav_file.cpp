// The audio snapshot's WAV bytes and their safe replacement of a file.
#include "sound/wav_file.h"
#include "sound/hard_links.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace sound {
namespace {

namespace fs = std::filesystem;

void put32(std::vector<std::byte>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::byte>(v >> shift & 0xFF));
}
void put16(std::vector<std::byte>& out, uint16_t v) {
  out.push_back(static_cast<std::byte>(v & 0xFF));
  out.push_back(static_cast<std::byte>(v >> 8));
}
void put_tag(std::vector<std::byte>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(tag[i]));
}

// Why the target may not be replaced, or nothing.
std::string refusal(const fs::path& target) {
  std::error_code failure;
  const fs::file_status status = fs::status(target, failure);
  if (status.type() == fs::file_type::not_found) return {};
  if (failure) return failure.message();
  if (fs::is_directory(status)) return std::make_error_code(std::errc::is_a_directory).message();
  if (!fs::is_regular_file(status)) return "it is not a regular file; only a regular file is replaced";
  const uintmax_t links = HardLinks(target);
  if (links > 1) return "it has " + std::to_string(links) + " hard links, which replacing it would break";
  if ((status.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
      fs::perms::none)
    return "it is read-only";
  return {};
}

bool write_temporary(const fs::path& temporary, std::span<const std::byte> bytes) {
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

std::vector<std::byte> WavFile(std::span<const int16_t> stereo, int32_t rate) {
  const auto data_bytes = static_cast<uint32_t>(stereo.size() * 2);
  std::vector<std::byte> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);  // stereo
  put32(out, static_cast<uint32_t>(rate));
  put32(out, static_cast<uint32_t>(rate) * 4);  // bytes a second
  put16(out, 4);   // bytes a frame
  put16(out, 16);  // bits a value
  put_tag(out, "data");
  put32(out, data_bytes);
  for (const int16_t v : stereo) put16(out, static_cast<uint16_t>(v));
  return out;
}

bool ReplaceFileWhole(const std::string& path, std::span<const std::byte> bytes, std::string& error) {
  std::error_code failure;
  const fs::path target = path.empty() ? fs::path() : fs::weakly_canonical(fs::path(path), failure);
  std::string reason;
  if (path.empty())
    reason = std::make_error_code(std::errc::no_such_file_or_directory).message();
  else if (failure)
    reason = failure.message();
  else if (!target.has_filename())
    reason = std::make_error_code(std::errc::is_a_directory).message();
  else
    reason = refusal(target);
  if (reason.empty()) {
    std::mt19937_64 random(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::path temporary;
    do temporary = target.parent_path() / (target.filename().string() + "." + std::to_string(random() % 1'000'000));
    while (fs::exists(temporary, failure));
    errno = 0;
    if (!write_temporary(temporary, bytes)) {
      reason = errno != 0 ? std::strerror(errno) : "the write failed";
    } else {
      fs::rename(temporary, target, failure);
      if (failure) reason = failure.message();
    }
    if (!reason.empty()) fs::remove(temporary, failure);
  }
  if (reason.empty()) return true;
  error = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace sound
