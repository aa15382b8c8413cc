// qvtool filter IN OUT NAME [PARAM=VALUE ...]: one colour or convolution filter. Parameter
// names are the filters' settings as the filter dialogs call them, with the dialogs' ranges
// and starting values. Colour filters work in place (palette images keep their indices);
// convolution filters write a 24-bit image of the same size.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/filters/apply_filter.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/conv_filter.h"
#include "image/filters/filter_tables.h"
#include "image/filters/grayscale_filter.h"
#include "image/filters/negative_filter.h"
#include "tools/commands.h"

namespace qvtool {

namespace {

// Choice values are stored as the index of the matching choice text.
enum class Kind { Int, Real, Choice };

// lo, hi and fallback are doubles for every kind. For Choice, lo and hi are unused by parsing and
// the fallback is an index into choices.
struct Param {
  const char* name;
  Kind kind;
  double lo, hi, fallback;           // Choice: index into choices
  std::vector<const char*> choices;  // Choice only
};

using Values = std::map<std::string, double>;
using Maker = std::function<std::unique_ptr<qv::TPGFilter>(const Values&)>;

struct FilterKind {
  const char* name;
  std::vector<Param> params;
  bool convolution;
  Maker make;
};

// Truncates the stored double toward zero.
int I(const Values& v, const char* name) { return static_cast<int>(v.at(name)); }

// Percent covers -100..100 and Hue covers -180..180; both start at 0.
Param Percent(const char* name) { return {name, Kind::Int, -100, 100, 0, {}}; }
Param Hue() { return {"h", Kind::Int, -180, 180, 0, {}}; }
// The choices "0" and "1" make the stored index equal the flag value, so "usey=1" stores 1.
Param Flag(const char* name, double fallback) { return {name, Kind::Choice, 0, 1, fallback, {"0", "1"}}; }
Param Shape(double fallback) {
  return {"distributionshape", Kind::Choice, 0, 2, fallback, {"gaussian", "tent", "rect"}};
}

// The three tables of a colour-space filter from the dialog's three settings.
template <typename F>
Maker Tables(const char* a, const char* b, const char* c, bool hueFirst) {
  // Names are captured as pointers to literals. Only hls and hsv pass hueFirst, which builds the
  // first table with HueOffsetTable instead of PercentOffsetTable.
  return [=](const Values& v) {
    auto f = std::make_unique<F>();
    f->Table1 = hueFirst ? qv::HueOffsetTable(I(v, a)) : qv::PercentOffsetTable(I(v, a));
    f->Table2 = qv::PercentOffsetTable(I(v, b));
    f->Table3 = qv::PercentOffsetTable(I(v, c));
    return f;
  };
}

using Preset = void (qv::TConvFilter::*)(qv::TDistributionShape, bool, double, double);

// stddeviation is always limited to 0.4..1.3, while the percent range varies by filter. The shape
// fallback is an index: 0 gaussian, 1 tent, 2 rect.
std::vector<Param> ConvParams(double sd, double percent, double lo, double hi, double shape) {
  return {{"stddeviation", Kind::Real, 0.4, 1.3, sd, {}},
          {"percent", Kind::Int, lo, hi, percent, {}},
          Shape(shape),
          Flag("usedistance", 1)};
}

// Calls the chosen TConvFilter preset through a member pointer. The distribution shape's choice
// index is cast straight to TDistributionShape.
Maker Conv(Preset preset) {
  return [preset](const Values& v) {
    auto f = std::make_unique<qv::TConvFilter>();
    ((*f).*preset)(static_cast<qv::TDistributionShape>(I(v, "distributionshape")),
                   v.at("usedistance") != 0, v.at("stddeviation"), v.at("percent"));
    return f;
  };
}

const std::vector<FilterKind>& Filters() {
  using F = std::unique_ptr<qv::TPGFilter>;
  // Built once, on the first call. The convolution flag picks RunFilter's path, and the entries
  // from smooth to blur are the convolutions.
  static const std::vector<FilterKind> filters = {
      {"negative", {}, false, [](const Values&) -> F { return std::make_unique<qv::TNegativeFilter>(); }},
      {"grayscale", {Flag("rgbweighting", 1)}, false,
       [](const Values& v) -> F {
         auto f = std::make_unique<qv::TGrayScaleFilter>();
         f->RGBWeighting = v.at("rgbweighting") != 0;
         return f;
       }},
      {"bcg",
       {Percent("brightness"), {"contrast", Kind::Real, 0.2, 5, 1, {}},
        {"gamma", Kind::Real, 0.2, 5, 1, {}}, Flag("usey", 0)},
       false,
       [](const Values& v) -> F {
         auto f = std::make_unique<qv::TBCGFilter>();
         f->Brightness = I(v, "brightness");
         f->Contrast = v.at("contrast");
         f->Gamma = v.at("gamma");
         f->UseY = v.at("usey") != 0;
         return f;
       }},
      {"rgb", {Percent("red"), Percent("green"), Percent("blue")}, false,
       Tables<qv::TRGBFilter>("red", "green", "blue", false)},
      {"cmy", {Percent("cyan"), Percent("magenta"), Percent("yellow")}, false,
       Tables<qv::TCMYFilter>("cyan", "magenta", "yellow", false)},
      {"ycbcr", {Percent("y"), Percent("cb"), Percent("cr")}, false,
       Tables<qv::TYCbCrFilter>("y", "cb", "cr", false)},
      {"hls", {Hue(), Percent("l"), Percent("s")}, false, Tables<qv::THLSFilter>("h", "l", "s", true)},
      {"hsv", {Hue(), Percent("s"), Percent("v")}, false, Tables<qv::THSVFilter>("h", "s", "v", true)},
      {"smooth", ConvParams(1.3, 100, 10, 100, 0), true, Conv(&qv::TConvFilter::SetSmooth)},
      {"sharpen", ConvParams(0.75, 50, 10, 100, 0), true, Conv(&qv::TConvFilter::SetSharpen)},
      {"detail", ConvParams(0.75, 75, 10, 100, 0), true, Conv(&qv::TConvFilter::SetDetail)},
      {"contour",
       [] {
         // Contour differs from the other presets: percent runs 100..1000, it starts with rect
         // (index 2), and it adds blackbk.
         auto p = ConvParams(1.0, 100, 100, 1000, 2);
         p.push_back(Flag("blackbk", 0));
         return p;
       }(),
       true,
       [](const Values& v) -> F {
         auto f = std::make_unique<qv::TConvFilter>();
         f->SetContour(static_cast<qv::TDistributionShape>(I(v, "distributionshape")),
                       v.at("usedistance") != 0, v.at("stddeviation"), v.at("percent"),
                       v.at("blackbk") == 0);
         return f;
       }},
      {"blur", {{"radius", Kind::Real, 0.5, 5, 2.5, {}}, {"percent", Kind::Int, 10, 100, 100, {}}},
       true,
       [](const Values& v) -> F {
         auto f = std::make_unique<qv::TConvFilter>();
         f->SetBlur(v.at("radius"), v.at("percent"));
         return f;
       }},
  };
  return filters;
}

std::string Number(double v) {
  char text[32];
  // %g keeps the usage text short: 0.4 prints "0.4", 100 prints "100" and 1000000 prints "1e+06".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string RangeText(const Param& p) {
  std::string s;
  // Numeric kinds print "lo..hi", e.g. "-100..100"; a Choice lists its names, e.g.
  // "gaussian|tent|rect".
  if (p.kind != Kind::Choice) return s.append(Number(p.lo)).append("..").append(Number(p.hi));
  for (const char* c : p.choices) {
    if (!s.empty()) s += '|';
    s += c;
  }
  return s;
}

std::string DefaultText(const Param& p) {
  // For a Choice the fallback is turned back into its name: Flag("usey", 0) shows "0" and Shape(2)
  // shows "rect".
  return p.kind == Kind::Choice ? p.choices[static_cast<size_t>(p.fallback)] : Number(p.fallback);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double ParseValue(const Param& p, const std::string& text) {
  // The range text is computed up front only for the error messages.
  std::string range = RangeText(p);
  if (p.kind == Kind::Choice) {
    for (size_t i = 0; i < p.choices.size(); ++i)
      if (Lower(text) == p.choices[i]) return static_cast<double>(i);
    throw UsageError(std::string(p.name) + " must be one of " + range);
  }
  if (p.kind == Kind::Int)
    return ParseInt(text, p.name, static_cast<int>(p.lo), static_cast<int>(p.hi));
  double v = ParseDouble(text, p.name);
  // Written as a negated test so that a NaN from ParseDouble, which fails both comparisons, is
  // rejected too.
  if (!(v >= p.lo && v <= p.hi)) throw UsageError(std::string(p.name) + " must be from " + range);
  return v;
}

Values ParseValues(const FilterKind& kind, const std::vector<std::string>& settings) {
  Values values;
  // Fallbacks seed every parameter. A repeated PARAM takes its last value, and each given value is
  // parsed and range-checked as it is read.
  for (const Param& p : kind.params) values[p.name] = p.fallback;
  for (const std::string& s : settings) {
    size_t eq = s.find('=');
    if (eq == std::string::npos) throw UsageError("expected PARAM=VALUE, got " + s);
    std::string name = Lower(s.substr(0, eq));
    const Param* param = nullptr;
    for (const Param& p : kind.params)
      if (name == p.name) param = &p;
    if (!param) throw UsageError(std::string(kind.name) + " has no parameter " + name);
    values[name] = ParseValue(*param, s.substr(eq + 1));
  }
  return values;
}

const FilterKind& FindFilter(const std::string& name) {
  // Case-insensitive linear search over the filter table.
  for (const FilterKind& f : Filters())
    if (Lower(name) == f.name) return f;
  throw UsageError("unknown filter " + name);
}

}  // namespace

const char* FilterUsage() {
  // Built once. Items follow the filter name on one line and wrap when the line would pass 96
  // characters.
  static const std::string text = [] {
    std::string s =
        "qvtool filter IN OUT NAME [PARAM=VALUE ...]\n"
        "      colour filters work in place, convolutions (smooth..blur) give 24 bits;\n"
        "      NAME, then each PARAM=range [starting value]:";
    for (const FilterKind& f : Filters()) {
      // One line per filter, continued under the first parameter when it grows long.
      std::string line = "\n        ";
      line.append(f.name);
      for (const Param& p : f.params) {
        std::string item = std::string(p.name).append("=").append(RangeText(p));
        item.append(" [").append(DefaultText(p)).append("]");
        // The size count includes the leading newline. After a wrap the line restarts as just
        // "\n", so the padding below puts the item at the same column as a first item.
        if (line.size() + item.size() > 96) {
          s += line;
          line.clear();
          line += '\n';
        }
        // Pads to at least 20 characters with a minimum of one space. "\n        smooth" is 15
        // characters long and is padded to 20, which puts the first item at column 19; later items
        // get one separating space.
        line.resize(std::max<size_t>(line.size() + 1, 20), ' ');
        line += item;
      }
      s += line;
    }
    return s;
  }();
  return text.c_str();
}

int RunFilter(const Args& args) {
  args.Allow({});
  if (args.positional.size() < 3) throw UsageError("filter takes IN, OUT and NAME");
  // The filter name and its values are checked, and the filter is built, before the input file is
  // read, so usage errors come first.
  const FilterKind& kind = FindFilter(args.At(2));
  Values values = ParseValues(kind, {args.positional.begin() + 3, args.positional.end()});
  std::unique_ptr<qv::TPGFilter> filter = kind.make(values);
  qv::TPixelGraphic image;
  LoadImage(image, args.At(0), args);
  if (!kind.convolution) {
    // The image is both target and source, so colour filters change it in place.
    qv::ApplyFilter(image, *filter, image);
    SaveImage(image, args.At(1), args);
    return 0;
  }
  qv::TPixelGraphic target;  // a fresh graphic is 24-bit
  AttachProgress(target, args);
  // The source image stays unchanged; the result goes to target, which is what gets saved.
  qv::ApplyFilter(target, *filter, image);
  SaveImage(target, args.At(1), args);
  return 0;
}

}  // namespace qvtool
