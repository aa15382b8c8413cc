// Feeds arbitrary bytes to the whole loading path: reader search, every reader, gamma.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  qv::TPixelGraphic g;
  g.ReadWarningAction = qv::pgwaIgnore;
  qv::TReadOnlyMemoryStream stream(data, size);
  try {
    g.LoadFromStream(stream, "tga");
  } catch (const std::exception&) {
    // Refusing a file is the expected outcome for most inputs.
  }
  return 0;
}
