// Feeds arbitrary bytes to the WebP reader (description, full and reduced reads, with
// warnings ignored and raised) and to the animation decoder.
#include <exception>

#include "fuzz/fuzz_reader.h"
#include "image/formats/webp_animation.h"
#include "image/formats/webp_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TWebPFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size, {qv::pgwaIgnore, qv::pgwaRaise});
  try {
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::TPixelGraphic g;
    reader.ReadAtLeast(stream, g, 0, 16, 16);
  } catch (const std::exception&) {
  }
  try {
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::LoadWebPAnimation(stream);
  } catch (const std::exception&) {
  }
  return 0;
}
