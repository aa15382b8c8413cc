// qvtool's commands: each lives in its own cmd_*.cpp and is listed once in commands.cpp.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/progress.h"

namespace qv {
class TPixelGraphic;
}

namespace qvtool {

// A wrong command line: reported with the usage text, exit code 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& m) : std::runtime_error(m) {}
};

// Positional arguments and "--name [value]" options, in the order given.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // flags map to ""
  ProgressMode progress = ProgressMode::Off;

  bool Has(const std::string& name) const { return options.count(name) > 0; }
  std::string Option(const std::string& name, const std::string& fallback = "") const;
  int IntOption(const std::string& name, int fallback, int lo, int hi) const;
  const std::string& At(size_t i) const;
  // Raises UsageError for options the command does not know.
  void Allow(std::initializer_list<const char*> names) const;
};

struct Command {
  const char* name;
  const char* usage;  // shown by --help, one or more lines
  int (*run)(const Args& args);
  std::vector<const char*> valueOptions;  // options that take a value
};

const std::vector<Command>& Commands();

// Loads a file for a command, with a progress bar on standard error when asked.
void LoadImage(qv::TPixelGraphic& g, const std::string& file, const Args& args);
// Saves by extension, converting the colour resolution without asking.
void SaveImage(qv::TPixelGraphic& g, const std::string& file, const Args& args);
// Shows the graphic's progress events as the phase `phase` of the bar, when there is one.
void AttachProgress(qv::TPixelGraphic& g, const Args& args, const char* phase = "converting");
int ParseInt(const std::string& text, const std::string& what, int lo, int hi);
double ParseDouble(const std::string& text, const std::string& what);

int RunInfo(const Args& args);
int RunConvert(const Args& args);
int RunResize(const Args& args);
int RunRotate(const Args& args);
int RunFlip(const Args& args);
int RunEffect(const Args& args);
int RunFilter(const Args& args);
// The filter command's usage: every filter with its parameters, ranges and starting values.
const char* FilterUsage();
// The effect command's usage: every effect with its parameters and defaults.
const char* EffectUsage();
// resize --filter NAME: the resampler instead of the stretch modes.
int ResizeWithFilter(const Args& args, int width, int height);

}  // namespace qvtool
