// TGIFImage: a whole GIF file held in memory as its header, colour maps, extension blocks and
// the decoded colour indices of every frame. The file layout is that of GIF87a and GIF89a.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/core/exceptions.h"

namespace qv {

class TStream;
class TGIFBitmap;

// Errors of the GIF codec; their texts carry no format tag.
class EGIFError : public EPixelGraphic {
 public:
  explicit EGIFError(const std::string& message) : EPixelGraphic(message) {}
};

// The codec's own texts.
namespace gif_text {
inline constexpr const char* kInvalidSignature = "Invalid GIF signature";
inline constexpr const char* kPrematureEnd = "Premature end of data";
inline constexpr const char* kUnknownExtension = "Unknown extension type";
inline constexpr const char* kCircularEntry = "Circular decoder table entry";
inline constexpr const char* kNotSupported = "Object type not supported for operation";
inline constexpr const char* kUnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* kUnknownBlock = "Unknown GIF block type";
inline constexpr const char* kInvalidIntroducer = "Invalid extension introducer";
inline constexpr const char* kExceedsScreen = "Image exceeds Logical Screen size";
inline constexpr const char* kBitBufferUnderrun = "Decoder bit buffer under-run";
inline constexpr const char* kWidthTooSmall = "Image width too small for contained frames";
inline constexpr const char* kHeightTooSmall = "Image height too small for contained frames";
}  // namespace gif_text

enum class TGIFVersion { gvUnknown, gv87a, gv89a };

struct TGIFColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};

struct TGIFColorMap {
  std::vector<TGIFColor> Entries;
  bool Sorted = false;
  int Count() const { return static_cast<int>(Entries.size()); }
};

// 0 for no colours, else the smallest i in 1..8 with 2^i >= count (8 for larger counts).
int GIFBitSize(int count);

struct TGIFHeader {
  uint16_t Width = 0, Height = 0;
  // Global table flag 0x80, colour resolution bits 4..6, sort flag 0x08, table size bits 0..2.
  uint8_t Packed = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t AspectRatio = 0;
  TGIFColorMap GlobalColorMap;

  bool HasGlobalColorMap() const { return (Packed & 0x80) != 0; }
  TGIFVersion Version() const;
};

// ---- extension blocks ----

enum TGIFExtensionLabel : uint8_t {
  geText = 0x01,
  geGraphicControl = 0xF9,
  geComment = 0xFE,
  geApplication = 0xFF
};

using TGIFSubBlocks = std::vector<std::vector<uint8_t>>;

// An extension keeps its data sub-blocks; the typed classes read their fields from them.
class TGIFExtension {
 public:
  virtual ~TGIFExtension() = default;
  virtual uint8_t Label() const = 0;
  virtual std::unique_ptr<TGIFExtension> Clone() const = 0;
  virtual void SetBlocks(TGIFSubBlocks blocks) { Blocks = std::move(blocks); }
  virtual TGIFSubBlocks GetBlocks() const { return Blocks; }
  // The class for a label, or EGIFError "Unknown extension type".
  static std::unique_ptr<TGIFExtension> Create(uint8_t label, const TGIFSubBlocks& blocks);

 protected:
  TGIFSubBlocks Blocks;
};

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  uint8_t Label() const override { return geGraphicControl; }
  std::unique_ptr<TGIFExtension> Clone() const override;
  void SetBlocks(TGIFSubBlocks blocks) override;
  TGIFSubBlocks GetBlocks() const override;

  uint8_t Disposal = 0;  // 0 none, 1 keep, 2 restore background, 3 restore previous
  bool UserInput = false;
  bool Transparent = false;
  uint8_t TransparentColorIndex = 0;
  uint16_t Delay = 0;  // hundredths of a second
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  uint8_t Label() const override { return geComment; }
  std::unique_ptr<TGIFExtension> Clone() const override;
  std::string Text() const;
};

class TGIFTextExtension : public TGIFExtension {
 public:
  uint8_t Label() const override { return geText; }
  std::unique_ptr<TGIFExtension> Clone() const override;
};

class TGIFApplicationExtension : public TGIFExtension {
 public:
  uint8_t Label() const override { return geApplication; }
  std::unique_ptr<TGIFExtension> Clone() const override;
  // The 8-byte identifier and 3-byte authentication code of the first sub-block.
  std::string Identifier() const;
};

// NETSCAPE2.0 / ANIMEXTS1.0: how often an animation plays (0 = for ever).
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  std::unique_ptr<TGIFExtension> Clone() const override;
  void SetBlocks(TGIFSubBlocks blocks) override;
  bool HasLoops = false;
  uint16_t Loops = 0;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  std::unique_ptr<TGIFExtension> Clone() const override;
};

// ---- frames ----

class TGIFSubImage {
 public:
  std::vector<std::unique_ptr<TGIFExtension>> Extensions;
  // False for a frame of extension blocks only (extensions that end the file).
  bool HasImage = false;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  // Local table flag 0x80, interlace 0x40, sort flag 0x20, table size bits 0..2.
  uint8_t Packed = 0;
  TGIFColorMap LocalColorMap;
  // Width x Height colour indices, rows top to bottom in display order.
  std::vector<uint8_t> Data;

  bool Interlaced() const { return (Packed & 0x40) != 0; }
  const TGIFGraphicControlExtension* GraphicControl() const;
  bool Transparent() const;
  uint8_t TransparentIndex() const;
  const TGIFColorMap& ActiveColorMap(const TGIFHeader& header) const;
  TGIFVersion Version() const;
  std::unique_ptr<TGIFSubImage> Clone() const;
};

using TGIFWarningEvent = std::function<void(const std::string& text)>;
using TGIFProgressEvent = std::function<void(const std::string& stage, int percent)>;

class TGIFImage {
 public:
  TGIFHeader Header;
  std::vector<std::unique_ptr<TGIFSubImage>> Images;

  // Settings with their defaults. Dithering of frame bitmaps for low-depth displays and the
  // reduction of true-colour bitmaps are not reached through the library's bridge.
  uint16_t DrawOptions = 0x060F;
  uint8_t ColorReduction = 6;
  uint8_t DitherMode = 8;
  uint8_t ReductionBits = 0;
  uint8_t Compression = 0;  // 0 LZW, 1 literal codes that any LZW decoder reads back

  TGIFProgressEvent OnProgress;
  TGIFWarningEvent OnWarning;

  void Clear();
  bool Empty() const { return Images.empty(); }
  int Width() const { return Header.Width; }
  int Height() const { return Header.Height; }
  TGIFVersion Version() const;

  // Reads header, frames and trailer. maxImages > 0 keeps only the first maxImages frames
  // with pixels and reads no further. What the frames kept need together may not exceed the
  // library's image limit (EGIFError).
  void LoadFromStream(TStream& stream, size_t maxImages = 0);
  void SaveToStream(TStream& stream);

  void Assign(const TGIFImage& source);
  // One frame made from an indexed bitmap; the logical screen grows to hold it.
  void Assign(const TGIFBitmap& bitmap);
  // The first frame, composed on the logical screen when it is smaller; empty when no frame.
  TGIFBitmap Bitmap() const;

  void Warning(const std::string& text) const;
  void Progress(const char* stage, int percent) const;
};

}  // namespace qv
