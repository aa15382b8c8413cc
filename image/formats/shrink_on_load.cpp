/*
 * Loads a picture either in full or at a reduced scale. FindReader picks the reader from the
 * stream and the extension, and only a JPEG or WebP reader takes the scaled path. On that path the
 * graphic is flushed and reset, then filled by that reader's ReadAtLeast between BeginUpdate and
 * EndUpdate. Every other reader goes through the graphic's ordinary LoadFromStream. The file
 * variant only opens the file and passes its extension on.
 */
#include "image/formats/shrink_on_load.h"

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/jpeg_format.h"
#include "image/formats/webp_format.h"

namespace qv {

int LoadFromFileAtLeast(TPixelGraphic& graphic, const std::string& fileName, int minWidth,
                        int minHeight, int index) {
  TFileStream stream(fileName, TFileMode::OpenRead);
  return LoadFromStreamAtLeast(graphic, stream, ExtractExtension(fileName), minWidth, minHeight,
                               index);
}

int LoadFromStreamAtLeast(TPixelGraphic& graphic, TStream& stream, const std::string& extension,
                          int minWidth, int minHeight, int index) {
  TFileFormatReader* reader = FindReader(stream, extension);
  auto* jpeg = dynamic_cast<TJPGFileFormatReader*>(reader);
  auto* webp = dynamic_cast<TWebPFileFormatReader*>(reader);
  // Any other reader falls back to the ordinary load and reports scale 1.
  if (!jpeg && !webp) {
    graphic.LoadFromStream(stream, extension, index);
    return 1;
  }
  // The load steps of LoadFromStream around a scaled read. JPEG and WebP files carry no gamma,
  // so the gamma step has nothing to correct.
  graphic.Flush();
  graphic.BeginUpdate();
  int denominator = 1;
  try {
    // An empty 24-bit graphic, which ReadAtLeast then sizes and fills.
    graphic.SetSize(0, 0, 3);
    graphic.Gamma = DisplayGamma;
    denominator = jpeg ? jpeg->ReadAtLeast(stream, graphic, index, minWidth, minHeight)
                       : webp->ReadAtLeast(stream, graphic, index, minWidth, minHeight);
    graphic.IdentifyPalette();
  } catch (...) {
    // EndUpdate runs on failure too, pairing the BeginUpdate above.
    graphic.EndUpdate();
    throw;
  }
  graphic.EndUpdate();
  return denominator;
}

}  // namespace qv
