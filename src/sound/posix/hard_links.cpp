/*
 * Reads the count through the error_code overload, so a failed query returns 1, not an exception.
 */
#include "sound/hard_links.h"

#include <system_error>

namespace sound {

uintmax_t HardLinks(const std::filesystem::path& file) {
  std::error_code failure;
  const uintmax_t links = std::filesystem::hard_link_count(file, failure);
  return failure ? 1 : links;
}

}  // namespace sound
