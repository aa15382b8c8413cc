// Feeds arbitrary bytes straight to the PNG reader, with warnings ignored and raised.
#include "fuzz/fuzz_reader.h"
#include "image/formats/png_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TPNGFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size, {qv::pgwaIgnore, qv::pgwaRaise});
  return 0;
}
