#include "viewer/document/atomic_save.h"

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"

namespace qv {

void SaveGraphicAtomically(TPixelGraphic& graphic, const std::string& fileName,
                           const std::function<bool()>& canceled, const std::string& extension) {
  WriteFileAtomically(fileName, [&](TStream& stream) {
    graphic.SaveToStreamAs(stream, extension.empty() ? ExtractExtension(fileName) : extension);
    // A writer that was stopped half-way may return normally: its file never replaces ours.
    if (canceled && canceled()) throw ESaveCanceled();
  });
}

}  // namespace qv
