// What a replay (record.h) hands to the rest of the machine: each input of
// the file, through the display's-side function that reports it, and the
// time the replay holds back to keep the file's pace. Kept apart from the
// seam, which the input functions themselves call.
#pragma once

#include <chrono>

#include "platform/record_file.h"

namespace platform {

// Reports input (one of the IsInput kinds) as the display would have.
void GiveRecordedInput(const RecordLine& input);

// True when the display is a window (it can deliver events): a replay's
// pace is then the recorded one unless RASTER_REPLAY_SPEED says otherwise.
[[nodiscard]] bool ReplayShownInWindow();

// Shows the display and handles its events (the host's, which a replay
// ignores) until the monotonic clock reaches until.
void HoldReplayUntil(std::chrono::steady_clock::time_point until);

}  // namespace platform
