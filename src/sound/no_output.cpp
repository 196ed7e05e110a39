// Where the build has no audio device backend: every program runs silent.
#include "sound/output.h"

namespace sound {

std::unique_ptr<Output> OpenOutput(FrameSource& /*source*/) { return OpenNoOutput(); }

}  // namespace sound
