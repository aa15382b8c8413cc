// Feeds arbitrary bytes to the HEIF reader (HEIC and AVIF alike): the container's
// description, then the primary image with warnings ignored and raised.
#include "fuzz/fuzz_reader.h"
#include "image/formats/heif_format.h"

// libheif's AV1 path through dav1d loses a few bytes on some malformed streams (plain libheif
// calls show it too); the reader's own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::THEIFFileFormatReader reader;
  qvfuzz::FuzzReader(reader, data, size, {qv::pgwaIgnore, qv::pgwaRaise});
  return 0;
}
