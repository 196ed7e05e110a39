/*
 * Typed characters pass through a first-in, first-out queue, beside an end flag that is never
 * cleared.
 */
#include "platform/input_queue.h"

#include <deque>

namespace platform {
namespace {

std::deque<char> queued;
bool ended = false;

}  // namespace

void PushInput(char character) {
  // Dropping characters after the end keeps InputEnded true once it is.
  if (!ended) queued.push_back(character);
}

void EndInput() { ended = true; }

bool InputQueued() { return !queued.empty(); }

std::optional<char> TakeInput() {
  if (queued.empty()) return std::nullopt;
  const char character = queued.front();
  queued.pop_front();
  return character;
}

bool InputEnded() { return ended && queued.empty(); }

// The end counts too, or WaitUntil would sleep on after closing.
bool InputPending() { return !queued.empty() || ended; }

}  // namespace platform
