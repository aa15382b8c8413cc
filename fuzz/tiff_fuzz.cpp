// Feeds arbitrary bytes to the TIFF reader: information and pixels of every page it finds.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/tiff_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  qv::TIFFReadAllPages = true;
  qv::TIFFMaxPages = 8;
  qv::TTIFFileFormatReader reader;
  qv::TReadOnlyMemoryStream stream(data, size);
  int pages = 1;
  try {
    qv::TImageInfo info;
    reader.GetInfo(stream, 0, info);
    pages = info.ImageCount;
  } catch (const std::exception&) {
    // Refusing a file is the expected outcome for most inputs.
  }
  for (int i = 0; i < pages; ++i) {
    qv::TPixelGraphic g;
    g.ReadWarningAction = qv::pgwaIgnore;
    stream.SetPosition(0);
    try {
      reader.Read(stream, g, i);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
