// Writing a picture to a file so that the file on disk is either the old one or the whole new
// one: the encoder writes a temporary file in the target's folder, which is renamed over the
// target only once it is complete and nobody asked to stop. No Qt: runs on a worker.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace qv {

class TPixelGraphic;

// Raised when the save was cancelled; the target is left as it was.
class ESaveCanceled : public std::runtime_error {
 public:
  ESaveCanceled() : std::runtime_error("The save was cancelled.") {}
};

// Encodes `graphic` by `extension` (the target's own when empty) into a temporary file beside
// `fileName` and renames it over the target (a link keeps pointing at the replaced file, and
// an existing file keeps its permissions). `canceled` is asked once the encoder is done.
// Raises the library's exceptions or EStreamError; the temporary file never stays behind.
void SaveGraphicAtomically(TPixelGraphic& graphic, const std::string& fileName,
                           const std::function<bool()>& canceled = {},
                           const std::string& extension = {});

}  // namespace qv
