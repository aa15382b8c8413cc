// Registration of the JPEG and PNG formats, in the order of the library's format tables.
#include <memory>

#include "image/formats/format_registry.h"
#include "image/formats/jpeg_format.h"
#include "image/formats/png_format.h"

namespace qv {

void RegisterJPEGPNGFormats() {
  RegisterReader(std::make_unique<TJPGFileFormatReader>());
  RegisterReader(std::make_unique<TJPEGFileFormatReader>());
  RegisterReader(std::make_unique<TJIFFileFormatReader>());
  RegisterReader(std::make_unique<TPNGFileFormatReader>());
  RegisterWriter(std::make_unique<TJPGFileFormatWriter>());
  RegisterWriter(std::make_unique<TJPEGFileFormatWriter>());
  RegisterWriter(std::make_unique<TJIFFileFormatWriter>());
  RegisterWriter(std::make_unique<TPNGFileFormatWriter>());
}

}  // namespace qv
