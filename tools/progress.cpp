/*
 * Implements the progress bar. Start names a phase, and Step turns step counts into a line of text
 * that is drawn only when the text changed and enough time has passed. End draws the last pending
 * line and closes it with a newline. shown_, pending_ and open_ carry state between these calls,
 * and StandardErrorBar hands out one shared bar that writes to stderr.
 */
#include "tools/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qvtool {

namespace {
constexpr int kBarWidth = 40;
constexpr double kMinInterval = 0.1;  // seconds between two redraws
}  // namespace

std::string ProgressBar::Line(const std::string& phase, int percent) {
  // Integer division: 37% gives 37 * 40 / 100 = 14 '#' characters and 26 blanks.
  int filled = percent * kBarWidth / 100;
  char tail[8];
  std::snprintf(tail, sizeof tail, "] %3d%%", percent);
  std::string name = phase;
  // Pads short phase names to ten characters so bars of different phases line up; longer names are
  // kept whole.
  name.resize(std::max<size_t>(name.size(), 10), ' ');
  return name + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + tail;
}

void ProgressBar::Start(const std::string& phase) {
  if (open_) End();  // a phase that began inside another ends that one's line
  phase_ = phase;
  shown_.clear();
  pending_.clear();
}

void ProgressBar::Step(int64_t step, int64_t max) {
  if (max <= 0 || phase_.empty()) return;
  // Steps run from 0 to max - 1 (rows) or from 1 to max (chunks); either way the last is 100%.
  int64_t percent = std::clamp<int64_t>((step + 1) * 100 / max, 0, 100);
  pending_ = Line(phase_, static_cast<int>(percent));
  if (pending_ == shown_) return;
  double now = clock_();
  // The first draw after Start is never throttled, because open_ is false until a line has been
  // drawn.
  if (open_ && now - lastDraw_ < kMinInterval) return;
  lastDraw_ = now;
  Draw();
}

void ProgressBar::End() {
  if (!pending_.empty() && pending_ != shown_) Draw();
  if (open_) sink_("\n");
  open_ = false;
  phase_.clear();
  shown_.clear();
  pending_.clear();
}

void ProgressBar::Draw() {
  sink_("\r" + pending_);
  shown_ = pending_;
  open_ = true;
}

ProgressBar* StandardErrorBar(ProgressMode mode) {
  if (mode == ProgressMode::Off) return nullptr;
  if (mode == ProgressMode::Terminal && !::isatty(STDERR_FILENO)) return nullptr;
  static ProgressBar bar(
      [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
      },
      [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
      });
  return &bar;
}

}  // namespace qvtool
