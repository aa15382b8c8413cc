// qvtool effect IN OUT NAME [PARAM=VALUE ...]: one bitmap effect on a 24-bit copy of IN.
#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effects/bitmap_effects.h"
#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

namespace {

// Decides how ParseValue reads a parameter's text: Int is range-checked and accepts W/H, Number
// goes through ParseDouble unchecked, and Color takes RRGGBB.
enum class ParamKind { Int, Number, Color };

// lo and hi are read only for Int parameters, so the Color and Number entries carry 0, 0. The
// fallback text is parsed exactly like a given value, which is how "W" and "H" defaults work.
struct Param {
  const char* name;
  const char* fallback;  // a number, "W" / "H" for the image size, or RRGGBB for colours
  ParamKind kind;
  int lo, hi;
};

// The parameter values of one run, looked up by name.
struct Values {
  // Every parameter is stored as a double, colours included. Int truncates toward zero, and Color
  // casts the stored double back to TRGB. at() throws for any name the effect does not declare,
  // since ReadValues fills in only declared names.
  std::map<std::string, double> numbers;
  int Int(const char* name) const { return static_cast<int>(numbers.at(name)); }
  double Number(const char* name) const { return numbers.at(name); }
  qv::TRGB Color(const char* name) const { return static_cast<qv::TRGB>(numbers.at(name)); }
};

using Runner =
    std::function<void(qv::TPixelGraphic& image, const qv::TBitmapView& bitmap, const Values& v)>;

// name is matched against lowercased input by FindEffect. The order of params sets both the usage
// text and the parsing order.
struct Effect {
  const char* name;
  std::vector<Param> params;
  Runner run;
};

// Shorthand that keeps the parameter rows of the table below short.
constexpr ParamKind I = ParamKind::Int;

// Source and target routines write a 24-bit copy that then replaces the image.
void IntoCopy(qv::TPixelGraphic& image,
              const std::function<void(const qv::TBitmapView&, const qv::TBitmapView&)>& f) {
  // copy starts as a 24-bit version of image. f reads image and writes copy, and copy then
  // replaces image, for routines that need separate source and target bitmaps.
  qv::TPixelGraphic copy;
  qv::Copy24(copy, image);
  f(qv::TBitmapView(image), qv::TBitmapView(copy));
  qv::Copy24(image, copy);
}

const std::vector<Effect>& Effects() {
  using qv::TBitmapView;
  using G = qv::TPixelGraphic;
  // Built once, on the first call. Each runner gets both the graphic and its 24-bit view; only
  // solarize and posterize use the graphic, through IntoCopy.
  static const std::vector<Effect> effects = {
      {"addcolornoise",
       {{"amount", "50", I, 0, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::AddColorNoise(b, v.Int("amount")); }},
      {"addmononoise",
       {{"amount", "50", I, 0, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::AddMonoNoise(b, v.Int("amount")); }},
      {"antialias", {}, [](G&, const TBitmapView& b, const Values&) { qv::AntiAlias(b); }},
      {"antialiasrect",
       {{"x1", "0", I, INT_MIN, INT_MAX},
        {"y1", "0", I, INT_MIN, INT_MAX},
        {"x2", "W", I, INT_MIN, INT_MAX},
        {"y2", "H", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) {
         // With the W and H defaults the rectangle spans the whole image, e.g. 0,0 to 640,480 for
         // a 640x480 picture.
         qv::AntiAliasRect(b, v.Int("x1"), v.Int("y1"), v.Int("x2"), v.Int("y2"));
       }},
      {"splitblur",
       {{"amount", "3", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::SplitBlur(b, v.Int("amount")); }},
      {"gaussianblur",
       {{"amount", "0", I, 0, 1000}},
       [](G&, const TBitmapView& b, const Values& v) { qv::GaussianBlur(b, v.Int("amount")); }},
      {"grayscale", {}, [](G&, const TBitmapView& b, const Values&) { qv::Grayscale(b); }},
      {"darkness",
       {{"amount", "128", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Darkness(b, v.Int("amount")); }},
      {"spray",
       {{"amount", "5", I, 0, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Spray(b, v.Int("amount")); }},
      {"mosaic",
       {{"size", "8", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Mosaic(b, v.Int("size")); }},
      {"twist",
       {{"amount", "20", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Twist(b, b, v.Int("amount")); }},
      {"wave",
       {{"amount", "10", I, INT_MIN, INT_MAX},
        {"interference", "1", I, INT_MIN, INT_MAX},
        {"style", "0", I, 0, 2}},
       [](G&, const TBitmapView& b, const Values& v) {
         // style is the only parameter here limited to 0..2; the other two accept any int.
         qv::Wave(b, v.Int("amount"), v.Int("interference"), v.Int("style"));
       }},
      {"spotlight",
       {{"amount", "128", I, INT_MIN, INT_MAX},
        {"left", "0", I, INT_MIN, INT_MAX},
        {"top", "0", I, INT_MIN, INT_MAX},
        {"right", "W", I, INT_MIN, INT_MAX},
        {"bottom", "H", I, INT_MIN, INT_MAX},
        {"color", "000000", ParamKind::Color, 0, 0}},
       [](G&, const TBitmapView& b, const Values& v) {
         // Defaults to the full image rectangle; color arrives as the double that ParseColor's
         // TRGB was stored as.
         qv::TRect r{v.Int("left"), v.Int("top"), v.Int("right"), v.Int("bottom")};
         qv::SpotLight(b, v.Int("amount"), r, v.Color("color"));
       }},
      {"trace",
       {{"intensity", "1", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Trace(b, v.Int("intensity")); }},
      {"shake",
       {{"factor", "0.1", ParamKind::Number, 0, 0}},
       [](G&, const TBitmapView& b, const Values& v) {
         // The same view is passed as both source and target, as Twist does above.
         qv::Shake(b, b, static_cast<float>(v.Number("factor")));
       }},
      {"shakedown",
       {{"factor", "0.1", ParamKind::Number, 0, 0}},
       [](G&, const TBitmapView& b, const Values& v) {
         qv::ShakeDown(b, b, static_cast<float>(v.Number("factor")));
       }},
      {"emboss", {}, [](G&, const TBitmapView& b, const Values&) { qv::Emboss(b); }},
      {"triangles",
       {{"amount", "10", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Triangles(b, v.Int("amount")); }},
      {"rippletooth",
       {{"amount", "10", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::RippleTooth(b, v.Int("amount")); }},
      {"rippletriangle",
       {{"amount", "10", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::RippleTriangle(b, v.Int("amount")); }},
      {"ripplerandom",
       {{"amount", "10", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::RippleRandom(b, v.Int("amount")); }},
      {"texturizeoverlap",
       {{"amount", "50", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::TexturizeOverlap(b, v.Int("amount")); }},
      {"texturizetile",
       {{"amount", "50", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::TexturizeTile(b, v.Int("amount")); }},
      {"heightmap",
       {{"amount", "10", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) { qv::HeightMap(b, v.Int("amount")); }},
      {"solarize",
       {{"threshold", "128", I, INT_MIN, INT_MAX}},
       [](G& g, const TBitmapView&, const Values& v) {
         IntoCopy(g, [&](const TBitmapView& s, const TBitmapView& t) {
           qv::Solarize(s, t, v.Int("threshold"));
         });
       }},
      {"posterize",
       {{"levels", "4", I, INT_MIN, INT_MAX}},
       [](G& g, const TBitmapView&, const Values& v) {
         IntoCopy(g, [&](const TBitmapView& s, const TBitmapView& t) {
           qv::Posterize(s, t, v.Int("levels"));
         });
       }},
      {"makeseamless",
       {{"amount", "20", I, 0, 255}},
       [](G&, const TBitmapView& b, const Values& v) {
         // The 0..255 range on amount keeps this cast to uint8_t lossless.
         qv::MakeSeamless(b, static_cast<uint8_t>(v.Int("amount")));
       }},
      {"buttonize",
       {{"depth", "10", I, 0, 255}, {"weight", "128", I, INT_MIN, INT_MAX}},
       [](G&, const TBitmapView& b, const Values& v) {
         // depth is limited to 0..255 for its uint8_t cast; weight is passed as a full int.
         qv::Buttonize(b, static_cast<uint8_t>(v.Int("depth")), v.Int("weight"));
       }},
      {"oval",
       {{"color", "000000", ParamKind::Color, 0, 0}},
       [](G&, const TBitmapView& b, const Values& v) { qv::Oval(b, v.Color("color")); }},
      {"copy24", {}, [](G&, const TBitmapView&, const Values&) {}},
  };
  return effects;
}

std::string Lower(std::string s) {
  // Each char is cast to unsigned char first, because std::tolower on a negative char value is
  // undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const Effect& FindEffect(const std::string& name) {
  // Case-insensitive linear search: "Spray" and "SPRAY" both find "spray".
  for (const auto& e : Effects())
    if (Lower(name) == e.name) return e;
  throw UsageError("unknown effect " + name);
}

// RRGGBB (with or without a leading '#') as a colour.
qv::TRGB ParseColor(std::string text, const std::string& what) {
  // Strips one optional '#'. Then exactly six hex digits are required, so stoul below cannot
  // throw. "#FF8000" gives v = 0xFF8000 and RGB(255, 128, 0); "0x1234" fails because 'x' is not a
  // hex digit.
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
             });
  if (!hex) throw UsageError(what + " must be a colour RRGGBB");
  unsigned long v = std::stoul(text, nullptr, 16);
  return qv::RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// "W" and "H" are case-sensitive and are accepted for any Int parameter, given or default. They
// skip the lo..hi check, so a 640-wide image turns "x2=W" into 640.
double ParseValue(const Param& p, const std::string& text, const qv::TPixelGraphic& image) {
  std::string what = p.name;
  switch (p.kind) {
    case ParamKind::Color:
      return ParseColor(text, what);
    case ParamKind::Number:
      return ParseDouble(text, what);
    case ParamKind::Int:
      if (text == "W") return image.Width();
      if (text == "H") return image.Height();
      return ParseInt(text, what, p.lo, p.hi);
  }
  // Reached only for a kind the switch does not list.
  return 0;
}

Values ReadValues(const Effect& effect, const std::vector<std::string>& given,
                  const qv::TPixelGraphic& image) {
  std::map<std::string, std::string> texts;
  // Seeding with fallbacks means every declared parameter gets a value. A parameter given twice
  // keeps its last value.
  for (const auto& p : effect.params) texts[p.name] = p.fallback;
  for (const auto& g : given) {
    size_t eq = g.find('=');
    // Only the name is lowercased; the value text keeps its case, so "W" and "H" must stay
    // uppercase.
    std::string name = Lower(g.substr(0, eq));
    if (eq == std::string::npos || !texts.count(name))
      throw UsageError("effect " + std::string(effect.name) + " has no parameter " + g);
    texts[name] = g.substr(eq + 1);
  }
  Values v;
  // Parsing happens only after all texts are gathered. Bad defaults and bad given values are
  // reported the same way, and W/H need the image, which is already loaded.
  for (const auto& p : effect.params) v.numbers[p.name] = ParseValue(p, texts[p.name], image);
  return v;
}

}  // namespace

const char* EffectUsage() {
  // Built once; the returned pointer stays valid because the string is static.
  static const std::string text = [] {
    std::string s = "qvtool effect IN OUT NAME [PARAM=VALUE ...]   NAME and defaults:";
    for (const auto& e : Effects()) {
      s += "\n      ";
      s += e.name;
      for (const auto& p : e.params) s += std::string(" ") + p.name + "=" + p.fallback;
    }
    s += "\n      (W and H stand for the image's width and height; colours are RRGGBB)";
    return s;
  }();
  return text.c_str();
}

int RunEffect(const Args& args) {
  args.Allow({});
  if (args.positional.size() < 3) throw UsageError("effect takes IN, OUT and NAME");
  // The effect name is checked before the input file is read, but parameter values are checked
  // only after loading, because W and H need the image size.
  const Effect& effect = FindEffect(args.At(2));
  std::vector<std::string> given(args.positional.begin() + 3, args.positional.end());
  qv::TPixelGraphic image;
  LoadImage(image, args.At(0), args);
  Values values = ReadValues(effect, given, image);
  qv::TBitmapView bitmap(image);  // makes the image 24-bit
  // The view is built after ReadValues, so W and H were read from the image as loaded.
  effect.run(image, bitmap, values);
  // Called once, after the effect has written through the view and before saving.
  image.Changed();
  SaveImage(image, args.At(1), args);
  return 0;
}

}  // namespace qvtool
