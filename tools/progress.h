// qvtool's progress bar on standard error: what is being done, a bar and a percentage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvtool {

enum class ProgressMode {
  Off,
  Terminal,  // --progress: drawn only when standard error is a terminal
  Always,    // --progress=always: drawn wherever standard error goes
};

// Draws one line per phase ("reading", "converting", "writing"). The line is redrawn only when
// what it shows changes, and then at most ten times a second; the last state of a phase is
// always shown and the line ends with a newline.
class ProgressBar {
 public:
  using Sink = std::function<void(const std::string&)>;
  using Clock = std::function<double()>;  // seconds, never decreasing

  ProgressBar(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

  void Start(const std::string& phase);
  void Step(int64_t step, int64_t max);
  void End();

  // The text of one bar, without the carriage return that starts each redraw.
  static std::string Line(const std::string& phase, int percent);

 private:
  void Draw();

  Sink sink_;
  Clock clock_;
  std::string phase_;
  std::string shown_;    // the line last drawn in this phase
  std::string pending_;  // the line the latest step asks for
  bool open_ = false;    // a line is drawn and not yet ended
  double lastDraw_ = 0;
};

// The bar qvtool draws on standard error, or none: decided by the mode and the terminal.
ProgressBar* StandardErrorBar(ProgressMode mode);

}  // namespace qvtool
