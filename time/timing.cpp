#include "time/timing.h"

namespace timing {

int32_t Time0 = 0;

}  // namespace timing
