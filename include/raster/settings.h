// The program's settings, from the environment. A setting that is unset and
// one that is set to nothing mean the same: not given.
#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

namespace services {

// The value of the environment variable name, if it is set to something.
[[nodiscard]] inline std::optional<std::string_view> Setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

}  // namespace services
