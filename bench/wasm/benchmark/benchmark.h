// The part of Google Benchmark's interface that the suite uses, for the
// browser build, where Debian ships Google Benchmark only for the host: the
// same registrations (name, timed loop, counters) build unchanged and run
// under node, and the results come out in Google Benchmark's JSON, which
// bench/report reads. Times are wall-clock (the only clock a WebAssembly
// program has), reported as both real and CPU time.
//
// Flags: --benchmark_filter=REGEX, --benchmark_repetitions=N,
// --benchmark_min_time=SECONDS, --benchmark_format=json|console,
// --benchmark_report_aggregates_only=true|false and
// --benchmark_enable_random_interleaving=true|false.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

struct Counter {
  enum Flags { kDefaults = 0, kIsIterationInvariantRate = 1 };
  Counter(double v = 0.0, Flags f = kDefaults) : value(v), flags(f) {}
  double value;
  Flags flags;
};

class State {
 public:
  explicit State(int64_t iterations) : iterations_(iterations) {}

  // Marked so that the loop variable of `for (auto _ : state)` draws no warning.
  struct [[maybe_unused]] Value {};
  class Iterator {
   public:
    Iterator(State* state, int64_t left) : state_(state), left_(left) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      --left_;
      return *this;
    }
    bool operator!=(const Iterator&) const {
      if (left_ > 0) return true;
      state_->Stop();
      return false;
    }

   private:
    State* state_;
    int64_t left_;
  };
  Iterator begin() {
    Start();
    return {this, iterations_};
  }
  Iterator end() { return {this, 0}; }

  [[nodiscard]] int64_t iterations() const { return iterations_; }
  [[nodiscard]] double seconds() const { return seconds_; }

  std::map<std::string, Counter> counters;

 private:
  void Start();
  void Stop();
  int64_t iterations_;
  double started_ = 0.0;
  double seconds_ = 0.0;
};

namespace internal {

class Benchmark {
 public:
  Benchmark(std::string name, std::function<void(State&)> body) : name_(std::move(name)), body_(std::move(body)) {}
  Benchmark* Iterations(int64_t n) {
    iterations_ = n;
    return this;
  }
  // Wall-clock time is all there is here, so these change nothing.
  Benchmark* UseRealTime() { return this; }
  Benchmark* MeasureProcessCPUTime() { return this; }
  Benchmark* Unit(TimeUnit unit) {
    unit_ = unit;
    return this;
  }

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] int64_t fixed_iterations() const { return iterations_; }
  [[nodiscard]] TimeUnit unit() const { return unit_; }
  void Run(State& state) const { body_(state); }

 private:
  std::string name_;
  std::function<void(State&)> body_;
  int64_t iterations_ = 0;
  TimeUnit unit_ = kNanosecond;
};

}  // namespace internal

internal::Benchmark* RegisterBenchmark(const char* name, std::function<void(State&)> body);

void Initialize(int* argc, char** argv);
bool ReportUnrecognizedArguments(int argc, char** argv);
void AddCustomContext(const std::string& key, const std::string& value);
size_t RunSpecifiedBenchmarks();
void Shutdown();

// Opaque to the optimiser: the value must exist, and memory must be written.
template <class T>
inline void DoNotOptimize(T& value) {
  asm volatile("" : "+r,m"(value) : : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark
