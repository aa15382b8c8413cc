// The selection file (".sel"): one or more records of 61 bytes, little-endian: a length-
// prefixed header of 18 characters ("QvViewer Selection"), the selection's top, left, width
// and height as signed 32-bit numbers, and a length-prefixed tail of 25 bytes that is never
// read. The last whole record counts. Files are untrusted: what they say is fitted onto the
// picture, and the rectangles the selection commands make are kept on it too.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "viewer/edit/undo_raster.h"

namespace qv {

constexpr int kSelectionRecordSize = 61;

QByteArray EncodeSelectionRecord(const TPixelRect& selection);
// The last whole record of the bytes; nothing for fewer than 61 bytes or another header.
std::optional<TPixelRect> DecodeSelectionFile(const QByteArray& bytes);

// Nothing when the file is missing, is not a regular file, or holds no valid record.
std::optional<TPixelRect> ReadSelectionFile(const QString& fileName);
// Writes one record through a temporary file, so a failure leaves an existing file whole.
bool WriteSelectionFile(const QString& fileName, const TPixelRect& selection, QString* error);

// A stored selection on a width x height picture: clipped to it; nothing when its size is
// not positive or none of it lies on the picture.
std::optional<TPixelRect> FitSelection(const TPixelRect& stored, int width, int height);
// The rectangle with sides left, top, right, bottom (exclusive) kept on the picture and at
// least 1 x 1.
TPixelRect KeepOnPicture(long long left, long long top, long long right, long long bottom,
                         int width, int height);
// Expand (or Contract) by dx on the left and on the right and dy at the top and at the bottom;
// a contraction past nothing leaves one pixel at the middle.
TPixelRect ResizeSelection(const TPixelRect& selection, int dx, int dy, bool expand, int width,
                           int height);

}  // namespace qv
