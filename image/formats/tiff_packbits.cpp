/*
 * Encodes and decodes PackBits rows. The encoder labels each byte with its run length, then emits
 * literal packets (header count minus one) and repeat packets (header one minus count), each
 * covering at most 128 bytes. The decoder reads packets from a strip input until the row is full.
 */
#include "image/formats/tiff_packbits.h"

#include <cstring>
#include <string>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/formats/tiff_input.h"

namespace qv {

namespace {

// Every byte gets the length of the run of equal bytes it belongs to; then pairs next to
// literal bytes join the literals, because a two-byte run packet saves nothing there.
void RunLengths(const uint8_t* row, size_t n, std::vector<uint32_t>& run) {
  run.resize(n);
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && row[j] == row[i]) ++j;
    for (size_t k = i; k < j; ++k) run[k] = static_cast<uint32_t>(j - i);
    i = j;
  }
  // ABBC: runs 1,2,2,1 become 1,1,1,1 here, packing as one literal packet 03 A B B C.
  for (size_t i = 1; i < n; ++i)
    if (run[i] == 2 && run[i - 1] == 1) run[i] = 1;
  // This backward pass catches a pair before a literal, as in AAB.
  for (size_t i = n >= 2 ? n - 1 : 0; i-- > 0;)
    if (run[i] == 2 && run[i + 1] == 1) run[i] = 1;
}

}  // namespace

void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  thread_local std::vector<uint32_t> run;
  RunLengths(row, n, run);
  for (size_t i = 0; i < n;) {
    size_t count = 1;
    if (run[i] == 1) {
      while (count < 128 && i + count < n && run[i + count] <= 1) ++count;
      out.push_back(static_cast<uint8_t>(count - 1));
      out.insert(out.end(), row + i, row + i + count);
    } else {
      while (count < 128 && i + count < n && row[i + count] == row[i]) ++count;
      // A run of 3 gives header FE (-2).
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(count)));
      out.push_back(row[i]);
    }
    i += count;
  }
}

void PackBitsDecodeRow(TTIFFStripInput& in, uint8_t* row, size_t n, uint32_t y) {
  size_t filled = 0;
  auto overflow = [&](size_t count) {
    if (count > n - filled)
      throw EPGTIFFileFormatReader("TIFF (PackBits): " + FormatMessage1(38, std::to_string(y)));
  };
  while (filled < n) {
    int8_t c = static_cast<int8_t>(in.Byte());
    if (c >= 0) {
      size_t count = static_cast<size_t>(c) + 1;
      overflow(count);
      in.Bytes(row + filled, count);
      filled += count;
    } else if (c != -128) {
      size_t count = static_cast<size_t>(1 - c);
      overflow(count);
      std::memset(row + filled, in.Byte(), count);
      filled += count;
    }
  }
}

}  // namespace qv
