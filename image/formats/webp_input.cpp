#include "image/formats/webp_input.h"

#include <algorithm>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/webp_format.h"

namespace qv {

namespace {

constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kFirstProbe = 4096;

uint32_t LE32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Appends up to `count` bytes from the stream; returns how many came.
size_t Append(TStream& stream, std::vector<uint8_t>& data, size_t count) {
  size_t old = data.size();
  data.resize(old + count);
  size_t got = stream.Read(data.data() + old, count);
  data.resize(old + got);
  return got;
}

}  // namespace

void WebPFail(const std::string& text) {
  throw EPGWebPFileFormatReaderWriter("WEBP: " + text);
}

void WebPFailStatus(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
      WebPFail(GetMessage(32));
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      WebPFail(GetMessage(30));
    case VP8_STATUS_USER_ABORT:
      WebPFail(GetMessage(29));
    case VP8_STATUS_OUT_OF_MEMORY:
      WebPFail("Out of memory");
    case VP8_STATUS_INVALID_PARAM:
      WebPFail("Invalid parameter");
    case VP8_STATUS_BITSTREAM_ERROR:
      WebPFail("Bitstream error");
    default:
      WebPFail(FormatMessage1(31, "WebPDecode"));
  }
}

TWebPFile ReadWebPHead(TStream& stream) {
  TWebPFile file;
  if (Append(stream, file.Data, kRiffHeaderSize) < kRiffHeaderSize) WebPFail(GetMessage(32));
  const uint8_t* h = file.Data.data();
  if (std::string(h, h + 4) != "RIFF" || std::string(h + 8, h + 12) != "WEBP")
    WebPFail(FormatMessage1(34, "WebP"));
  file.DeclaredSize = uint64_t{LE32(h + 4)} + 8;
  // Grow the probe until libwebp has the headers it needs; never past the declared end.
  size_t probe = kFirstProbe;
  for (;;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(probe, file.DeclaredSize));
    bool more = want > file.Data.size() && Append(stream, file.Data, want - file.Data.size()) > 0;
    VP8StatusCode status = WebPGetFeatures(file.Data.data(), file.Data.size(), &file.Features);
    if (status == VP8_STATUS_OK) break;
    if (status != VP8_STATUS_NOT_ENOUGH_DATA || !more) WebPFailStatus(status);
    probe *= 2;
  }
  if (file.Features.width <= 0 || file.Features.height <= 0) WebPFail(GetMessage(35));
  return file;
}

void ReadWebPRest(TStream& stream, TWebPFile& file) {
  if (file.Data.size() < file.DeclaredSize) {
    int64_t remaining = std::max<int64_t>(stream.Remaining(), 0);
    uint64_t rest = std::min<uint64_t>(file.DeclaredSize - file.Data.size(), remaining);
    Append(stream, file.Data, static_cast<size_t>(rest));
  }
  // A file shorter than its RIFF header says is cut short, as libwebp's own whole-file
  // decoding judges it, even where the missing bytes would not be needed.
  if (file.Data.size() < file.DeclaredSize) WebPFail(GetMessage(32));
  file.Data.resize(static_cast<size_t>(file.DeclaredSize));
}

void CheckWebPSize(int64_t width, int64_t height, int bits, int count) {
  try {
    CheckImageSize(width, height, bits);
  } catch (const EPGInvalidSize& e) {
    WebPFail(e.what());
  }
  // Each buffer fits; together they must too. libwebp keeps width x height below 2^32, so
  // the product cannot wrap.
  if (count > 1 && RowBytes(width, bits) * static_cast<uint64_t>(height) * count > MaxImageBytes)
    WebPFail(FormatMessage1(27, std::to_string(count) + " x " + std::to_string(width) + " x " +
                                    std::to_string(height) + " x " + std::to_string(bits) + " " +
                                    GetMessage(24)));
}

}  // namespace qv
