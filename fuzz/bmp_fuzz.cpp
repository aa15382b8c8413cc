// Feeds arbitrary bytes straight to the BMP reader: its description, then its pixels.
#include "fuzz/fuzz_reader.h"
#include "image/formats/bmp_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TBMPFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size);
  return 0;
}
