// Feeds arbitrary bytes straight to the PCX reader: its description, then its pixels.
#include "fuzz/fuzz_reader.h"
#include "image/formats/pcx_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TPCXFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size);
  return 0;
}
