// The bytes of a WebP file and what libwebp tells of them before decoding, shared by the
// reader, the information and the animation code; failures raise "WEBP: " exceptions.
#pragma once

#include <webp/decode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TStream;

[[noreturn]] void WebPFail(const std::string& text);
// A libwebp status as a message: the table's texts where it has one, else libwebp's name.
[[noreturn]] void WebPFailStatus(VP8StatusCode status);

struct TWebPFile {
  std::vector<uint8_t> Data;  // the file from its RIFF header; whole after ReadWebPRest
  uint64_t DeclaredSize = 0;  // what the RIFF header says the file holds, header included
  WebPBitstreamFeatures Features{};
};

// Reads the RIFF header and as much more as libwebp needs to describe the picture (the
// canvas of an animation), without reading pixel data.
TWebPFile ReadWebPHead(TStream& stream);
// Reads the rest of the file as far as the RIFF header declares it; a stream that ends
// sooner fails.
void ReadWebPRest(TStream& stream, TWebPFile& file);

// Refuses pictures whose buffers exceed the library's image limit, before any decoding:
// `bits` per pixel of `count` buffers of width x height.
void CheckWebPSize(int64_t width, int64_t height, int bits, int count = 1);

}  // namespace qv
