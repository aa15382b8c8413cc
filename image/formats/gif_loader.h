// Reading a GIF file block by block: the header first, then one frame per call, so that a
// caller can stop after the frames it needs or skip the image data of the others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/formats/gif_image.h"
#include "image/formats/gif_input.h"

namespace qv {

class TGIFLoader {
 public:
  TGIFLoader(TStream& stream, TGIFWarningEvent warning);

  // Signature (also 4 bytes further on), logical screen descriptor and global colour map.
  void ReadHeader(TGIFHeader& header);
  // The next frame, or null when the block list has ended (trailer, end of stream or an
  // unknown block). With decodePixels false the image data is skipped and Data stays empty.
  std::unique_ptr<TGIFSubImage> NextFrame(const TGIFHeader& header, bool decodePixels);
  // Bytes that the frames read with their pixels may still take (pixels, and an estimate for
  // every frame and extension block); what goes beyond is refused.
  void SetPixelBudget(uint64_t bytes) { budget_ = bytes; }
  // Gives back what the frame last returned was counted with, when it is not kept.
  void RefundLastFrame() { budget_ += frameCost_; }
  int PercentRead() const;

 private:
  void ReadFixed(uint8_t* out, size_t n);
  void ReadColorMap(TGIFColorMap& map, uint8_t packedSize);
  TGIFSubBlocks ReadSubBlocks();
  void ReadDescriptor(TGIFSubImage& frame, const TGIFHeader& header);
  void ReadImageData(TGIFSubImage& frame);
  void SkipImageData();
  bool GatherData(std::vector<uint8_t>& data);
  void Warn(const char* text) const;
  // Counts memory that a kept frame uses against the budget.
  void Charge(uint64_t bytes);

  TGIFInput input_;
  TGIFWarningEvent warning_;
  uint64_t budget_ = UINT64_MAX;
  uint64_t frameCost_ = 0;
  bool ended_ = false;
  std::vector<uint8_t> compressed_;
};

}  // namespace qv
