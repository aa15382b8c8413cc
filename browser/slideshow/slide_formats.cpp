/*
 * Maps the nine format items to their check-box captions and file masks, and turns the checked set
 * into the stored byte value and back. The item number is the index into kItems everywhere, so
 * captions, masks and stored bytes line up.
 */
#include "browser/slideshow/slide_formats.h"

namespace qv {

namespace {

struct TFormatItem {
  const char* caption;
  const char* mask;
};

// Each mask ends in ';' so SlideMask can simply join them: BMP and GIF checked gives
// "*.BMP;*.GIF;".
constexpr TFormatItem kItems[kSlideFormatCount] = {
    {"&BMP", "*.BMP;"}, {"&JPG", "*.JPG;"}, {"&GIF", "*.GIF;"},
    {"&PNG", "*.PNG;"}, {"P&GM", "*.PGM;"}, {"&TGA", "*.TGA;"},
    {"PC&X", "*.PCX;"}, {"&RLE", "*.RLE;"}, {"&DIB", "*.DIB;"},
};

}  // namespace

QString SlideFormatCaption(int item) {
  // An item outside 0..8 gets an empty caption instead of reading past the table.
  if (item < 0 || item >= kSlideFormatCount) return {};
  return QString::fromLatin1(kItems[item].caption);
}

TSlideFormats AllSlideFormats() {
  TSlideFormats all;
  all.fill(true);
  return all;
}

QString SlideMask(const TSlideFormats& formats) {
  QString mask;
  for (int i = 0; i < kSlideFormatCount; ++i)
    if (formats[size_t(i)]) mask += QLatin1String(kItems[i].mask);
  return mask;
}

std::optional<TSlideFormats> SlideFormatsFromValue(const QByteArray& value) {
  if (value.size() != kSlideFormatsValueBytes) return std::nullopt;
  TSlideFormats formats;
  // Any nonzero byte counts as checked; the tenth byte is not read.
  for (int i = 0; i < kSlideFormatCount; ++i) formats[size_t(i)] = value[i] != 0;
  return formats;
}

QByteArray SlideFormatsValue(const TSlideFormats& formats) {
  // The buffer starts zeroed, so the tenth byte stays 0.
  QByteArray value(kSlideFormatsValueBytes, '\0');
  for (int i = 0; i < kSlideFormatCount; ++i) value[i] = formats[size_t(i)] ? 1 : 0;
  return value;
}

}  // namespace qv
