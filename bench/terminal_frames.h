// The frames that the terminal picture's benchmarks and chafa's encode.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// The example's golden picture as 5:6:5 words (its 8-bit channels' high
// bits, which bit replication widened); black where it cannot be read.
[[nodiscard]] std::vector<uint16_t> ExampleFrame();

}  // namespace bench
