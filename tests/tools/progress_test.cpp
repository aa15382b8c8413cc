// qvtool's progress bar: redrawn only when it changes and at most ten times a second, one line
// per phase ending with a newline; silent when standard error is no terminal unless forced.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "test_support.h"
#include "tools/progress.h"

using qvtool::ProgressBar;

namespace {

// A bar that writes into a string and reads a clock the test sets.
struct FakeBar {
  std::string out;
  double now = 0;
  ProgressBar bar{[this](const std::string& s) { out += s; }, [this] { return now; }};
};

size_t Redraws(const std::string& out) {
  return static_cast<size_t>(std::count(out.begin(), out.end(), '\r'));
}

// Each redraw's text, in order.
std::vector<std::string> Frames(const std::string& out) {
  std::vector<std::string> frames;
  for (size_t at = out.find('\r'); at != std::string::npos;) {
    size_t next = out.find_first_of("\r\n", at + 1);
    frames.push_back(out.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next == std::string::npos ? next : out.find('\r', next);
  }
  return frames;
}

TEST(ProgressBar, LineShowsPhaseBarAndPercentage) {
  EXPECT_EQ(ProgressBar::Line("reading", 0),
            "reading    [                                        ]   0%");
  EXPECT_EQ(ProgressBar::Line("converting", 42),
            "converting [################                        ]  42%");
  EXPECT_EQ(ProgressBar::Line("writing", 100),
            "writing    [########################################] 100%");
}

TEST(ProgressBar, RedrawsAtMostTenTimesASecond) {
  FakeBar f;
  f.bar.Start("reading");
  for (int y = 0; y < 3000; ++y) {  // three seconds of rows, one per millisecond
    f.bar.Step(y, 3000);
    f.now += 0.001;
  }
  f.bar.End();
  // The first frame, one per 100 ms after it, and the last state at the end.
  EXPECT_LE(Redraws(f.out), 32u);
  EXPECT_GE(Redraws(f.out), 25u);
  auto frames = Frames(f.out);
  EXPECT_EQ(frames.front(), ProgressBar::Line("reading", 0));
  EXPECT_EQ(frames.back(), ProgressBar::Line("reading", 100));
  EXPECT_EQ(f.out.back(), '\n');
  EXPECT_EQ(std::count(f.out.begin(), f.out.end(), '\n'), 1);
}

TEST(ProgressBar, RedrawsOnlyWhenTheTextChanges) {
  FakeBar slow;  // a second between steps: the time limit never holds a frame back
  slow.bar.Start("writing");
  for (int y = 0; y < 3000; ++y, slow.now += 1) slow.bar.Step(y, 3000);
  slow.bar.End();
  auto frames = Frames(slow.out);
  EXPECT_EQ(frames.size(), 101u);  // 0% .. 100%
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]);

  FakeBar instant;  // no time passes: the first frame, then the last at the end
  instant.bar.Start("converting");
  for (int y = 0; y < 3000; ++y) instant.bar.Step(y, 3000);
  instant.bar.End();
  EXPECT_EQ(Frames(instant.out), (std::vector<std::string>{ProgressBar::Line("converting", 0),
                                                           ProgressBar::Line("converting", 100)}));
}

TEST(ProgressBar, PhasesGetALineEachAndEmptyPhasesNone) {
  FakeBar f;
  f.bar.Start("reading");
  f.bar.End();  // no step: nothing drawn, no empty line
  EXPECT_EQ(f.out, "");
  f.bar.Start("reading");
  f.bar.Step(1, 10);
  f.bar.Start("converting");  // begins inside the first: that line ends first
  f.bar.Step(9, 10);
  f.bar.End();
  std::string expected = "\r";
  expected += ProgressBar::Line("reading", 20);
  expected += "\n\r";
  expected += ProgressBar::Line("converting", 100);
  expected += "\n";
  EXPECT_EQ(f.out, expected);
  f.out.clear();
  f.bar.Step(5, 10);  // outside any phase
  f.bar.End();
  EXPECT_EQ(f.out, "");
}

// A 3000-row TIFF: both its reader and writer report every row.
std::string TallImage(const std::string& dir) {
  qv::TPixelGraphic g;
  g.SetSize(300, 3000, 3);
  qvtest::FillPattern(g);
  std::string file = dir + "/tall.tif";
  g.SaveToFile(file);
  return file;
}

// Runs qvtool with its standard error on a pipe; returns the exit code, and what came through.
int RunWithPipedError(const std::vector<std::string>& args, std::string& err) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(QV_QVTOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QV_QVTOOL, argv.data());
    _exit(127);
  }
  close(fds[1]);
  err.clear();
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QvtoolProgress, SilentWhenStandardErrorIsNoTerminal) {
  std::string dir = qvtest::TempDir(), in = TallImage(dir), piped, file;
  ASSERT_EQ(RunWithPipedError({"convert", in, dir + "/a.tif", "--progress"}, piped), 0);
  EXPECT_EQ(piped, "");
  ASSERT_EQ(
      qvtest::RunProgram({QV_QVTOOL, "convert", in, dir + "/b.tif", "--progress"}, nullptr, &file),
      0);
  EXPECT_EQ(file, "");
  // Asked for, the bar goes down the pipe too.
  ASSERT_EQ(RunWithPipedError({"convert", in, dir + "/c.tif", "--progress=always"}, piped), 0);
  EXPECT_NE(piped.find(ProgressBar::Line("writing", 100) + "\n"), std::string::npos) << piped;
}

TEST(QvtoolProgress, ForcedOntoAFileItShowsEveryPhaseOnItsOwnLine) {
  std::string dir = qvtest::TempDir(), in = TallImage(dir), err;
  ASSERT_EQ(qvtest::RunProgram(
                {QV_QVTOOL, "convert", in, dir + "/a.tif", "--bits", "8", "--progress=always"},
                nullptr, &err),
            0);
  std::vector<std::string> lines;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the last line has no newline: " << err;
    lines.push_back(err.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 3u) << err;
  auto last = [](const std::string& line) { return line.substr(line.rfind('\r') + 1); };
  EXPECT_EQ(last(lines.front()), ProgressBar::Line("reading", 100));
  EXPECT_EQ(last(lines.back()), ProgressBar::Line("writing", 100));
  bool converting = false;
  for (const auto& l : lines) converting = converting || last(l).rfind("converting ", 0) == 0;
  EXPECT_TRUE(converting) << err;
  // At most a frame per percent and phase, whatever the speed of the machine.
  EXPECT_LE(Redraws(err), 101 * lines.size());
}

// On a pseudo-terminal the bar is drawn; the frames stay within the first and last of each
// phase plus ten a second.
TEST(QvtoolProgress, OnATerminalRedrawsABoundedNumberOfTimes) {
  std::string dir = qvtest::TempDir(), in = TallImage(dir), out = dir + "/a.tif";
  auto start = std::chrono::steady_clock::now();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(QV_QVTOOL, QV_QVTOOL, "convert", in.c_str(), out.c_str(), "--progress",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    text.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  // The terminal turns each "\n" into "\r\n".
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  size_t redraws = Redraws(text) - lines;
  EXPECT_EQ(lines, 2u) << text;
  EXPECT_NE(text.find(ProgressBar::Line("reading", 100)), std::string::npos) << text;
  EXPECT_NE(text.find(ProgressBar::Line("writing", 100)), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_GE(redraws, 2 * lines);
  EXPECT_LE(static_cast<double>(redraws), 2.0 * static_cast<double>(lines) + 10 * seconds + 1)
      << text;
}

}  // namespace
