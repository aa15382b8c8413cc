// Every file of the fuzz corpus and of the public conformance corpus, whole and truncated,
// goes through the loading path: it loads or is refused with an exception, never crashes, and
// does so within a time and memory limit per input, so a file that makes a reader work on
// rows or bytes it does not have fails here instead of slowing the suite down.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "image/core/stream.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Limits {
  double seconds;
  int64_t megabytes;  // growth of the resident set while the input loads
};

// The files found by fuzzing and the fuzz corpus are small: a second and 100 MB each, under
// the sanitizers too. Conformance files are real pictures and get more room.
constexpr Limits kFuzzLimits{1.0, 100};
constexpr Limits kConformanceLimits{10.0, 400};

// Ends the program when one input runs far past any limit: a hang should fail, not stall.
class Watchdog {
 public:
  explicit Watchdog(double seconds) : limit_(seconds), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Begin(const std::string& input) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_ = input;
    start_ = Clock::now();
    busy_ = true;
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (busy_ && std::chrono::duration<double>(Clock::now() - start_).count() > limit_) {
        std::fprintf(stderr, "%s: still loading after %.0f s\n", input_.c_str(), limit_);
        std::abort();
      }
    }
  }

  double limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string input_;
  Clock::time_point start_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// A field of /proc/self/status in kilobytes, or -1.
int64_t StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0)
      return std::strtoll(line.c_str() + key.size() + 1, nullptr, 10);
  return -1;
}

// Makes the peak resident set start again from the current one; false where that is not
// allowed, and then memory is not checked.
bool ResetPeakMemory() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return refs.good();
}

void LoadOrRefuse(const std::vector<uint8_t>& bytes, const std::string& ext) {
  qv::TPixelGraphic g;
  try {
    qvtest::LoadBytes(g, bytes, ext);
  } catch (const std::runtime_error&) {
    // A clear refusal is a correct outcome for a broken or unsupported file.
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "out of memory";
  }
}

void LoadWithinLimits(const std::vector<uint8_t>& bytes, const std::string& ext,
                      const std::string& name, const Limits& limits, Watchdog& watchdog) {
  bool measureMemory = ResetPeakMemory();
  int64_t before = StatusKilobytes("VmRSS");
  watchdog.Begin(name);
  auto start = Clock::now();
  LoadOrRefuse(bytes, ext);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  watchdog.End();
  EXPECT_LE(seconds, limits.seconds) << name;
  if (measureMemory && before >= 0) {
    int64_t grown = (StatusKilobytes("VmHWM") - before) / 1024;
    EXPECT_LE(grown, limits.megabytes) << name << ": megabytes";
  }
}

void Replay(const std::vector<std::string>& files, const Limits& limits) {
  Watchdog watchdog(20 * limits.seconds);
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    auto bytes = qvtest::ReadFileBytes(file);
    std::string ext = file.substr(file.find_last_of('.') + 1);
    LoadWithinLimits(bytes, ext, file, limits, watchdog);
    for (size_t cut : {bytes.size() / 3, bytes.size() * 2 / 3, size_t{40}}) {
      if (cut >= bytes.size()) continue;
      LoadWithinLimits(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), ext,
                       file + " cut to " + std::to_string(cut), limits, watchdog);
    }
  }
}

TEST(CorpusReplay, FuzzCorpusLoadsOrIsRefused) {
  Replay(qvtest::FilesBelow(std::string(QV_SOURCE_DIR) + "/fuzz/corpus"), kFuzzLimits);
}

TEST(CorpusReplay, FilesFoundByFuzzingLoadOrAreRefusedQuickly) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus at " << QV_CORPUS_DIR;
  auto files = qvtest::FilesBelow(std::string(QV_CORPUS_DIR) + "/found");
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const std::string& f) { return f.ends_with(".md"); }),
              files.end());
  ASSERT_FALSE(files.empty());
  Replay(files, kFuzzLimits);
}

TEST(CorpusReplay, PublicCorpusLoadsOrIsRefused) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus at " << QV_CORPUS_DIR;
  auto files = qvtest::FilesBelow(QV_CORPUS_DIR);
  ASSERT_GT(files.size(), 100u);
  Replay(files, kConformanceLimits);
}

}  // namespace
