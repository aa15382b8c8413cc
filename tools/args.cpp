/*
 * Reads option and argument values for the tool's commands, and connects image loading and saving
 * to an optional progress bar. Lookups fall back to a given default when an option is absent.
 * ParseInt and ParseDouble throw UsageError unless the whole text is a number in range. LoadImage
 * and SaveImage attach the progress callbacks before they read or write.
 */
#include <cerrno>
#include <cstdlib>
#include <cstdio>

#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

std::string Args::Option(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

// The fallback is returned as given, without the lo..hi check that a supplied value gets.
int Args::IntOption(const std::string& name, int fallback, int lo, int hi) const {
  return Has(name) ? ParseInt(Option(name), name, lo, hi) : fallback;
}

const std::string& Args::At(size_t i) const {
  if (i >= positional.size()) throw UsageError("missing argument");
  return positional[i];
}

void Args::Allow(std::initializer_list<const char*> names) const {
  for (const auto& [name, value] : options) {
    bool known = false;
    for (const char* n : names) known = known || name == n;
    if (!known) throw UsageError("unknown option " + name);
  }
}

int ParseInt(const std::string& text, const std::string& what, int lo, int hi) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Rejects empty text, trailing characters ("12px" stops at 'p'), overflow reported through
  // errno, and values outside lo..hi; strtol itself skips leading whitespace.
  if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    throw UsageError(what + " must be a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi));
  return static_cast<int>(v);
}

double ParseDouble(const std::string& text, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0) throw UsageError(what + " must be a number");
  return v;
}

void AttachProgress(qv::TPixelGraphic& g, const Args& args, const char* phase) {
  ProgressBar* bar = StandardErrorBar(args.progress);
  if (!bar) return;
  // phase is kept only as a pointer, so it must outlive the graphic's callbacks; the callers here
  // pass string literals.
  g.OnProgressStart = [bar, phase](qv::TPixelGraphic*) { bar->Start(phase); };
  g.OnProgress = [bar](qv::TPixelGraphic*, int32_t step, int32_t max, bool&) {
    bar->Step(step, max);
  };
  g.OnProgressEnd = [bar](qv::TPixelGraphic*) { bar->End(); };
}

void LoadImage(qv::TPixelGraphic& g, const std::string& file, const Args& args) {
  AttachProgress(g, args, "reading");
  g.ReadWarningAction = qv::pgwaIgnore;
  g.LoadFromFile(file);
}

void SaveImage(qv::TPixelGraphic& g, const std::string& file, const Args& args) {
  AttachProgress(g, args, "writing");
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  g.SaveToFile(file);
}

}  // namespace qvtool
