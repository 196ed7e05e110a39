// The runner behind bench/wasm/benchmark/benchmark.h: it finds each selected
// benchmark's iteration count as Google Benchmark does (growing it until one
// run lasts the minimum time), runs the repetitions, in random order when
// asked, and writes each benchmark's runs or their mean, median and standard
// deviation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

namespace benchmark {

namespace {

// Initialize fills these through parse, and AddCustomContext appends to context; iterations_for,
// write_entry and RunSpecifiedBenchmarks read them. Flags therefore have to be taken in before the
// benchmarks run, and a flag that is absent leaves the default given here.
struct Settings {
  std::string filter = ".";
  int repetitions = 1;
  double min_time = 0.5;
  bool json = false;
  bool aggregates_only = false;
  bool interleave = false;
  std::vector<std::pair<std::string, std::string>> context;
  std::string executable;
};

Settings& settings() {
  static Settings s;
  return s;
}

// Registered benchmarks in registration order, which is also the order of the output. The list is
// built on first use, so registering from another file's static initialiser works too. Each entry
// has its own allocation, so the pointer that RegisterBenchmark hands out for chained calls stays
// valid when the vector grows.
std::vector<std::unique_ptr<internal::Benchmark>>& registry() {
  static std::vector<std::unique_ptr<internal::Benchmark>> all;
  return all;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The value of --name=VALUE in arg, or nothing.
bool flag(std::string_view arg, std::string_view name, std::string& value) {
  // The "=" belongs to the prefix, so a longer flag name that starts alike doesn't match. An arg
  // shorter than the prefix just compares unequal, since substr clamps its length; value is
  // written only on a match.
  const std::string prefix = "--" + std::string(name) + "=";
  if (arg.substr(0, prefix.size()) != prefix) return false;
  value = std::string(arg.substr(prefix.size()));
  return true;
}

bool parse(std::string_view arg) {
  Settings& s = settings();
  std::string v;
  if (flag(arg, "benchmark_filter", v)) {
    s.filter = v;
  } else if (flag(arg, "benchmark_repetitions", v)) {
    // atoi gives 0 for text that is no number, so such a value, like 0 or a negative one, means
    // one repetition.
    s.repetitions = std::max(1, std::atoi(v.c_str()));
  } else if (flag(arg, "benchmark_min_time", v)) {
    s.min_time = std::atof(v.c_str());
  } else if (flag(arg, "benchmark_format", v)) {
    s.json = v == "json";
  } else if (flag(arg, "benchmark_report_aggregates_only", v)) {
    s.aggregates_only = v == "true";
  } else if (flag(arg, "benchmark_enable_random_interleaving", v)) {
    s.interleave = v == "true";
  } else {
    return false;
  }
  return true;
}

struct Result {
  double seconds_per_iteration = 0.0;
  int64_t iterations = 0;
  std::map<std::string, double> counters;
};

// Runs the body once with a fresh State, so that neither time nor counters carry over from an
// earlier run. The count must be above zero, because it divides the measured time.
Result run(const internal::Benchmark& b, int64_t iterations) {
  State state(iterations);
  b.Run(state);
  Result r{state.seconds() / static_cast<double>(iterations), iterations, {}};
  // A rate counter holds an amount per iteration and becomes an amount per second: 100 with 50
  // iterations in 2 s gives 2,500. Without a measured time the raw value stays, which avoids a
  // division by zero.
  for (const auto& [name, counter] : state.counters)
    r.counters[name] = counter.flags == Counter::kIsIterationInvariantRate && state.seconds() > 0.0
                           ? counter.value * static_cast<double>(iterations) / state.seconds()
                           : counter.value;
  return r;
}

// Grows the count from 1 until a run lasts the minimum time: by 1.4 times the
// shortfall once a run takes a tenth of it, else tenfold.
int64_t iterations_for(const internal::Benchmark& b) {
  // A count set with Iterations() wins over the minimum time, and no trial run is made.
  if (b.fixed_iterations() > 0) return b.fixed_iterations();
  const double least = settings().min_time;
  int64_t n = 1;
  for (;;) {
    const double seconds = run(b, n).seconds_per_iteration * static_cast<double>(n);
    if (seconds >= least || n >= 1'000'000'000) return n;
    // With a minimum of 0.5 s and 1 ms per iteration, the counts are 1, 10, 100 (0.1 s, a fifth of
    // the minimum, so times 7) and 700, which lasts 0.7 s and ends the search.
    double multiplier = seconds / least > 0.1 ? least * 1.4 / std::max(seconds, 1e-9) : 10.0;
    multiplier = std::min(multiplier, 10.0);
    // At least one more than before: 1 times 1.4 rounds back to 1, and the loop would repeat the
    // same count.
    n = std::max(n + 1, static_cast<int64_t>(std::llround(static_cast<double>(n) * multiplier)));
  }
}

double unit_scale(TimeUnit unit) {
  switch (unit) {
    case kMicrosecond: return 1e6;
    case kMillisecond: return 1e3;
    case kSecond: return 1.0;
    default: return 1e9;
  }
}

const char* unit_name(TimeUnit unit) {
  switch (unit) {
    case kMicrosecond: return "us";
    case kMillisecond: return "ms";
    case kSecond: return "s";
    default: return "ns";
  }
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One entry of the output: a repetition (aggregate empty) or an aggregate.
void write_entry(bool& first, const internal::Benchmark& b, const std::string& aggregate, const Result& r) {
  const double t = r.seconds_per_iteration * unit_scale(b.unit());
  // The console form leaves the counters out; only JSON carries them.
  if (!settings().json) {
    const std::string name = aggregate.empty() ? b.name() : b.name() + "_" + aggregate;
    std::printf("%-60s %14.4g %s %12lld\n", name.c_str(), t, unit_name(b.unit()), static_cast<long long>(r.iterations));
    return;
  }
  // The separating comma goes before each entry but the first, so the array never ends in one. The
  // caller keeps first across all its calls.
  std::printf("%s\n    {\"name\": %s, \"run_name\": %s, \"run_type\": \"%s\", \"repetitions\": %d, \"threads\": 1,",
              first ? "" : ",", quoted(aggregate.empty() ? b.name() : b.name() + "_" + aggregate).c_str(),
              quoted(b.name()).c_str(), aggregate.empty() ? "iteration" : "aggregate", settings().repetitions);
  first = false;
  if (!aggregate.empty()) std::printf(" \"aggregate_name\": \"%s\",", aggregate.c_str());
  std::printf(" \"iterations\": %lld, \"real_time\": %.17g, \"cpu_time\": %.17g, \"time_unit\": \"%s\"",
              static_cast<long long>(r.iterations), t, t, unit_name(b.unit()));
  for (const auto& [name, value] : r.counters) std::printf(", %s: %.17g", quoted(name).c_str(), value);
  std::printf("}");
}

// The mean, median and standard deviation of the repetitions, per field.
std::vector<std::pair<std::string, Result>> aggregates(const std::vector<Result>& runs) {
  // Sorts and sums one field by itself, so the medians of the time and of a counter may come from
  // different runs. For 1, 2, 4 and 9 the mean is 4, the median 3 and the deviation the root of 38
  // / 3, about 3.56. It needs at least one run.
  auto of = [&runs](auto field) {
    std::vector<double> v;
    for (const Result& r : runs) v.push_back(field(r));
    std::sort(v.begin(), v.end());
    double mean = 0.0;
    for (const double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double squares = 0.0;
    for (const double x : v) squares += (x - mean) * (x - mean);
    const size_t m = v.size() / 2;
    const double median = v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2.0;
    const double stddev = v.size() > 1 ? std::sqrt(squares / static_cast<double>(v.size() - 1)) : 0.0;
    return std::array<double, 3>{mean, median, stddev};
  };
  std::array<Result, 3> out;
  const auto times = of([](const Result& r) { return r.seconds_per_iteration; });
  for (size_t k = 0; k < 3; ++k) {
    out[k].seconds_per_iteration = times[k];
    // In an aggregate this field is the number of repetitions, not of loop passes.
    out[k].iterations = static_cast<int64_t>(runs.size());
  }
  // The first run decides which counters are reported; every later run must have set them too, as
  // at() fails on a missing name.
  for (const auto& counter : runs.front().counters) {
    const auto values = of([&counter](const Result& r) { return r.counters.at(counter.first); });
    for (size_t k = 0; k < 3; ++k) out[k].counters[counter.first] = values[k];
  }
  return {{"mean", out[0]}, {"median", out[1]}, {"stddev", out[2]}};
}

}  // namespace

// begin() calls this and the loop's last comparison calls Stop, so a body's work before and after
// its loop isn't timed.
void State::Start() { started_ = now(); }
void State::Stop() { seconds_ = now() - started_; }

internal::Benchmark* RegisterBenchmark(const char* name, std::function<void(State&)> body) {
  registry().push_back(std::make_unique<internal::Benchmark>(name, std::move(body)));
  return registry().back().get();
}

// Takes out the flags that parse knows and moves the rest up behind the program name, in order,
// for ReportUnrecognizedArguments to find.
void Initialize(int* argc, char** argv) {
  settings().executable = *argc > 0 ? argv[0] : "";
  int kept = 1;
  for (int i = 1; i < *argc; ++i)
    if (!parse(argv[i])) argv[kept++] = argv[i];
  *argc = std::min(*argc, kept);
}

bool ReportUnrecognizedArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::fprintf(stderr, "%s: unrecognized command-line flag: %s\n", argv[0], argv[i]);
  return argc > 1;
}

void AddCustomContext(const std::string& key, const std::string& value) {
  settings().context.emplace_back(key, value);
}

size_t RunSpecifiedBenchmarks() {
  const Settings& s = settings();
  // The pattern may match anywhere in a name, so the default "." selects every benchmark with a
  // non-empty name.
  const std::regex filter(s.filter, std::regex::extended);
  std::vector<const internal::Benchmark*> chosen;
  for (const auto& b : registry())
    if (std::regex_search(b->name(), filter)) chosen.push_back(b.get());
  std::vector<int64_t> iterations;
  // Counts are settled before any reported run, so all repetitions of a benchmark share one count
  // and can be compared.
  for (const internal::Benchmark* b : chosen) iterations.push_back(iterations_for(*b));
  std::vector<size_t> order;
  for (size_t i = 0; i < chosen.size(); ++i)
    for (int k = 0; k < s.repetitions; ++k) order.push_back(i);
  // Two benchmarks with three repetitions start as 0 0 0 1 1 1; shuffling mixes them, while
  // runs[i] still gathers each benchmark's results in its own place.
  if (s.interleave) std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
  std::vector<std::vector<Result>> runs(chosen.size());
  for (const size_t i : order) runs[i].push_back(run(*chosen[i], iterations[i]));

  if (s.json) {
    char date[64];
    const std::time_t t = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&t));
    std::printf("{\n  \"context\": {\"date\": \"%s\", \"executable\": %s, "
                "\"caches\": [], \"library_build_type\": \"release\", \"runner\": \"bench/wasm\"",
                date, quoted(s.executable).c_str());
    for (const auto& [key, value] : s.context) std::printf(", %s: %s", quoted(key).c_str(), quoted(value).c_str());
    std::printf("},\n  \"benchmarks\": [");
  }
  bool first = true;
  for (size_t i = 0; i < chosen.size(); ++i) {
    // A single repetition has no aggregates, so its run is written even when only aggregates were
    // asked for.
    if (!(s.aggregates_only && s.repetitions > 1))
      for (const Result& r : runs[i]) write_entry(first, *chosen[i], "", r);
    if (s.repetitions > 1)
      for (const auto& [name, r] : aggregates(runs[i])) write_entry(first, *chosen[i], name, r);
  }
  if (s.json) std::printf("\n  ]\n}\n");
  return chosen.size();
}

void Shutdown() { std::fflush(stdout); }

}  // namespace benchmark
