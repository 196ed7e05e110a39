// The output that asks for nothing: no device, or none wanted.
#include "sound/output.h"

namespace sound {
namespace {

class NoOutput final : public Output {
 public:
  [[nodiscard]] const char* Name() const override { return "none"; }
};

}  // namespace

std::unique_ptr<Output> OpenNoOutput() { return std::make_unique<NoOutput>(); }

}  // namespace sound
