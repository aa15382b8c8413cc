// Describing a WebP file from its chunk headers, without decoding pixels.
#include <algorithm>
#include <vector>

#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/webp_format.h"
#include "image/formats/webp_input.h"

namespace qv {

namespace {

constexpr int64_t kFirstChunk = 12;  // after "RIFF", the size and "WEBP"

// Chunk headers read through a window of the stream, so that a file of many small chunks
// costs few stream calls and large chunks are skipped by seeking.
class TChunkWalker {
 public:
  TChunkWalker(TStream& stream, int64_t start, uint64_t declaredSize)
      : stream_(stream), start_(start) {
    int64_t available = std::max<int64_t>(stream.Size() - start, 0);
    end_ = std::min<uint64_t>(declaredSize, static_cast<uint64_t>(available));
  }

  // The fourcc of the chunk at `pos` and its payload size; false past the file's end.
  bool Header(uint64_t pos, std::string& fourcc, uint32_t& size) {
    if (pos + 8 > end_) return false;
    if (pos < windowStart_ || pos + 8 > windowStart_ + window_.size()) {
      window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, end_ - pos)));
      stream_.SetPosition(start_ + static_cast<int64_t>(pos));
      window_.resize(stream_.Read(window_.data(), window_.size()));
      windowStart_ = pos;
      if (window_.size() < 8) return false;
    }
    const uint8_t* p = window_.data() + (pos - windowStart_);
    fourcc.assign(p, p + 4);
    size = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
    return true;
  }

 private:
  static constexpr size_t kWindow = 64 * 1024;
  TStream& stream_;
  int64_t start_;
  uint64_t end_ = 0;
  uint64_t windowStart_ = 0;
  std::vector<uint8_t> window_;
};

struct TChunkSummary {
  int frames = 0;
  bool iccp = false, exif = false, xmp = false;
};

TChunkSummary Summarize(TStream& stream, int64_t start, uint64_t declaredSize) {
  TChunkSummary s;
  TChunkWalker walker(stream, start, declaredSize);
  std::string fourcc;
  uint32_t size = 0;
  for (uint64_t pos = kFirstChunk; walker.Header(pos, fourcc, size);
       pos += 8 + uint64_t{size} + (size & 1)) {
    if (fourcc == "ANMF") ++s.frames;
    s.iccp = s.iccp || fourcc == "ICCP";
    s.exif = s.exif || fourcc == "EXIF";
    s.xmp = s.xmp || fourcc == "XMP ";
  }
  return s;
}

std::string SubFormatText(const WebPBitstreamFeatures& f) {
  std::string text = f.has_animation ? "animation" : f.format == 2 ? "lossless" : "lossy";
  if (f.has_alpha) text += ", alpha";
  return text;
}

std::string DetailsText(const TChunkSummary& s) {
  std::string names;
  for (auto [present, name] : {std::pair{s.iccp, "iccp"}, {s.exif, "exif"}, {s.xmp, "xmp"}})
    if (present) names += (names.empty() ? "" : ", ") + std::string(name);
  return names.empty() ? names : "(" + names + ")";
}

}  // namespace

void TWebPFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  const int64_t start = stream.Position();
  TWebPFile file = ReadWebPHead(stream);
  const WebPBitstreamFeatures& f = file.Features;
  TChunkSummary chunks = Summarize(stream, start, file.DeclaredSize);
  if (f.has_animation && chunks.frames == 0) WebPFail(GetMessage(32));
  const int images = f.has_animation ? chunks.frames : 1;
  if (index < 0 || index >= images) WebPFail(FormatMessage1(20, "Index"));
  info.ImageCount = images;
  info.Width = f.width;
  info.Height = f.height;
  info.BitCount = f.has_alpha ? 32 : 24;
  info.Colors = "16.7M";
  info.SubFormat = SubFormatText(f);
  info.Details = DetailsText(chunks);
}

}  // namespace qv
