// Feeds arbitrary bytes straight to the JPEG reader, with warnings ignored and raised, and to
// the scaled decode of shrink-on-load.
#include "fuzz/fuzz_reader.h"
#include "image/formats/jpeg_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TJPGFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size, {qv::pgwaIgnore, qv::pgwaRaise});
  try {
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::TPixelGraphic g;
    g.ReadWarningAction = qv::pgwaIgnore;
    reader.ReadAtLeast(stream, g, 0, 16, 16);
  } catch (const std::exception&) {
  }
  return 0;
}
