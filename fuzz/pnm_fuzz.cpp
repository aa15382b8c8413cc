// Feeds arbitrary bytes straight to the portable anymap reader (all six magics).
#include "fuzz/fuzz_reader.h"
#include "image/formats/pnm_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TPxMFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size);
  return 0;
}
