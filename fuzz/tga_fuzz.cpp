// Feeds arbitrary bytes straight to the Targa reader: its description, then its pixels.
#include "fuzz/fuzz_reader.h"
#include "image/formats/tga_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TTGAFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size);
  return 0;
}
