// What the systems' ReplaceFileWhole (posix/replace_file.cpp,
// win32/replace_file.cpp) share: how a failure is told and which run-time
// error it is.
#include "platform/replace_file.h"

#include <utility>

#include "platform/run_time_error.h"
#if defined(_WIN32)
#include "platform/win32/win32_system.h"
#endif

namespace platform {

std::string ReplaceFailure::Describe(std::string_view what, const std::string& path) const {
  std::string text = std::string(what) + " " + path;
  if (!link_target.empty()) text += " (a link to " + link_target + ")";
  return text + ": " + reason;
}

// Always false, so a failing step can record its cause and return in one statement.
bool ReplaceFailure::Set(Step failed, unsigned long system_error, std::string why) {
  step = failed;
  error = system_error;
  reason = std::move(why);
  return false;
}

int ReplaceErrorNumber(const ReplaceFailure& failure) {
  // A refusal carries error 0, which the lookup below would turn into a write error, so the step
  // has to decide first.
  if (failure.step == ReplaceFailure::Step::kRefused) return kAccessDenied;
  if (failure.step == ReplaceFailure::Step::kWrite) return kDiskWriteError;
#if defined(_WIN32)
  const int code = OpenErrorNumberFromSystem(failure.error);
#else
  const int code = OpenErrorNumber(static_cast<int>(failure.error));
#endif
  // Only kRefused and kWrite are settled above. On POSIX a kCreate with ENOSPC gets
  // OpenErrorNumber's default, kDiskReadError, and leaves as kDiskWriteError; ENOENT stays
  // kFileNotFound.
  return code == kDiskReadError ? kDiskWriteError : code;
}

}  // namespace platform
