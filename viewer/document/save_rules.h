// The decisions of saving that need no window: whether Save writes in place, and whether a
// colour conversion must be asked about first.
#pragma once

#include <QString>

namespace qv {

class TPixelGraphic;

// Save writes in place only a named, modified document whose format has a writer (GIF is
// always saved through Save As); everything else goes through Save As.
bool SavesInPlace(const QString& fileName, bool modified);

// The extension (lower case, no dot) when a writer is registered for it, else empty.
QString WritableExtension(const QString& fileName);

// When saving `graphic` by `extension` needs a different colour resolution, the question the
// library would ask (caption, text); empty when no conversion is needed or no writer fits.
struct TConversionQuestion {
  QString caption, text;
  bool needed() const { return !text.isEmpty(); }
};
TConversionQuestion ConversionQuestion(TPixelGraphic& graphic, const QString& extension);

}  // namespace qv
