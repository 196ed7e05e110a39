// Waiting in a test for something that another process brings about: done
// is asked again and again, every few milliseconds, until it is true or a
// minute has passed, which only keeps a fault from hanging the test.
#pragma once

#include <chrono>
#include <thread>

template <class Done>
bool Await(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}
