// Feeds arbitrary bytes straight to the JPEG reader: its description, then its pixels, with
// warnings ignored (the most lenient path) and raised (the strictest).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/jpeg_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  qv::TJPGFileFormatReader reader;
  try {
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::TImageInfo info;
    reader.GetInfo(stream, 0, info);
  } catch (const std::exception&) {
    // Refusing a header is the expected outcome for most inputs.
  }
  for (qv::TPGWarningAction action : {qv::pgwaIgnore, qv::pgwaRaise}) {
    try {
      qv::TReadOnlyMemoryStream stream(data, size);
      qv::TPixelGraphic g;
      g.ReadWarningAction = action;
      reader.Read(stream, g, 0);
    } catch (const std::exception&) {
    }
  }
  try {  // the scaled decode of shrink-on-load
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::TPixelGraphic g;
    g.ReadWarningAction = qv::pgwaIgnore;
    reader.ReadAtLeast(stream, g, 0, 16, 16);
  } catch (const std::exception&) {
  }
  return 0;
}
