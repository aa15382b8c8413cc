// Feeds arbitrary bytes straight to the PNG reader: its description, then its pixels, with
// warnings ignored (the most lenient path) and raised (the strictest).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/png_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  qv::TPNGFileFormatReader reader;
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
  return 0;
}
