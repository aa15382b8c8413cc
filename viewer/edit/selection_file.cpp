/*
 * Converts a selection rectangle to and from a fixed 61-byte record, and does the clipping
 * arithmetic for selections. Writing goes through EncodeSelectionRecord and a QSaveFile. Reading
 * seeks to the last whole record and decodes it, and FitSelection then clips the result with
 * KeepOnPicture. ResizeSelection also ends in KeepOnPicture, so the rectangles from both are at
 * least 1 x 1 and lie on the picture.
 */
#include "viewer/edit/selection_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace qv {

namespace {

const char kHeader[] = "QvViewer Selection";
constexpr int kHeaderLength = 18;

// Numbers are stored little-endian, lowest byte first: 258 becomes the bytes 02 01 00 00, and
// GetI32 reads them back from the highest byte down.
void PutI32(QByteArray& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.append(char((u >> (8 * i)) & 0xFF));
}

int32_t GetI32(const char* p) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = u << 8 | uint8_t(p[i]);
  return int32_t(u);
}

}  // namespace

QByteArray EncodeSelectionRecord(const TPixelRect& s) {
  QByteArray out;
  out.append(char(kHeaderLength));
  out.append(kHeader, kHeaderLength);
  // Top comes before Left. The decode offsets 19, 23, 27 and 31 follow from the 1 length byte and
  // the 18 header bytes in front.
  PutI32(out, s.Top);
  PutI32(out, s.Left);
  PutI32(out, s.Width);
  PutI32(out, s.Height);
  out.append(char(0));               // empty tail
  out.append(QByteArray(25, '\0'));  // its characters
  return out;
}

std::optional<TPixelRect> DecodeSelectionFile(const QByteArray& bytes) {
  // Bytes past the last whole record are ignored: 130 bytes hold two records, the second starting
  // at 61, and the last 8 bytes are not read.
  const qsizetype records = bytes.size() / kSelectionRecordSize;
  if (records == 0) return std::nullopt;
  const char* r = bytes.constData() + (records - 1) * kSelectionRecordSize;
  if (uint8_t(r[0]) != kHeaderLength || std::memcmp(r + 1, kHeader, kHeaderLength) != 0)
    return std::nullopt;
  TPixelRect s;
  s.Top = GetI32(r + 19);
  s.Left = GetI32(r + 23);
  s.Width = GetI32(r + 27);
  s.Height = GetI32(r + 31);
  return s;
}

std::optional<TPixelRect> ReadSelectionFile(const QString& fileName) {
  // Only a regular file: a pipe or device would hang the window or never end.
  QFileInfo info(fileName);
  if (!info.isFile()) return std::nullopt;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 size = file.size();
  const qint64 records = size / kSelectionRecordSize;
  if (records == 0) return std::nullopt;
  // Only the last whole record counts, so that is all that is read of a long file.
  if (!file.seek((records - 1) * kSelectionRecordSize)) return std::nullopt;
  // If the file shrank after its size was taken, the read comes back short and DecodeSelectionFile
  // turns it into nothing.
  return DecodeSelectionFile(file.read(kSelectionRecordSize));
}

bool WriteSelectionFile(const QString& fileName, const TPixelRect& selection, QString* error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(EncodeSelectionRecord(selection)) != kSelectionRecordSize || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

// On a 10 x 10 picture, the sides -5, 2, 20, 3 become 0, 2, 10, 3, which is {0, 2, 10, 1}. The
// sides are long long, so the int sums passed in cannot overflow.
TPixelRect KeepOnPicture(long long l, long long t, long long r, long long b, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  l = std::clamp<long long>(l, 0, w - 1);
  t = std::clamp<long long>(t, 0, h - 1);
  r = std::clamp<long long>(r, l + 1, w);
  b = std::clamp<long long>(b, t + 1, h);
  return {int(l), int(t), int(r - l), int(b - t)};
}

std::optional<TPixelRect> FitSelection(const TPixelRect& s, int w, int h) {
  if (s.Width <= 0 || s.Height <= 0 || w <= 0 || h <= 0) return std::nullopt;
  const long long l = s.Left, t = s.Top, r = l + s.Width, b = t + s.Height;
  if (r <= 0 || b <= 0 || l >= w || t >= h) return std::nullopt;
  return KeepOnPicture(l, t, r, b, w, h);
}

TPixelRect ResizeSelection(const TPixelRect& s, int dx, int dy, bool expand, int w, int h) {
  // Expanding negates the shift so each side moves outward: Left 10, Width 20 and dx 5 give sides
  // 5 .. 35. Contracting the same rectangle by 15 makes the sides cross, so one column remains at
  // 10 + 20 / 2 = 20.
  const long long sx = expand ? -dx : dx, sy = expand ? -dy : dy;
  long long l = s.Left + sx, r = (long long)s.Left + s.Width - sx;
  long long t = s.Top + sy, b = (long long)s.Top + s.Height - sy;
  if (r - l < 1) {
    l = s.Left + (long long)s.Width / 2;
    r = l + 1;
  }
  if (b - t < 1) {
    t = s.Top + (long long)s.Height / 2;
    b = t + 1;
  }
  return KeepOnPicture(l, t, r, b, w, h);
}

}  // namespace qv
