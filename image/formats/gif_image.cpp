// The GIF data model: colour maps, extension blocks, frames and the image's plain operations.
#include "image/formats/gif_image.h"

namespace qv {

// For 5 colours the loop stops at i = 3 because 8 >= 5; one colour still needs 1 bit, and 300
// colours give 8.
int GIFBitSize(int count) {
  if (count <= 0) return 0;
  for (int i = 1; i < 8; ++i)
    if ((1 << i) >= count) return i;
  return 8;
}

TGIFVersion TGIFHeader::Version() const {
  // The sort flag counts only with a global table present; a nonzero aspect ratio byte also asks
  // for GIF89a, and otherwise 87a is enough.
  bool sorted = HasGlobalColorMap() && (Packed & 0x08) != 0;
  return sorted || AspectRatio != 0 ? TGIFVersion::gv89a : TGIFVersion::gv87a;
}

// ---- extensions ----

std::unique_ptr<TGIFExtension> TGIFExtension::Create(uint8_t label, const TGIFSubBlocks& blocks) {
  std::unique_ptr<TGIFExtension> ext;
  switch (label) {
    case geGraphicControl:
      ext = std::make_unique<TGIFGraphicControlExtension>();
      break;
    case geComment:
      ext = std::make_unique<TGIFCommentExtension>();
      break;
    case geText:
      ext = std::make_unique<TGIFTextExtension>();
      break;
    case geApplication: {
      // The identifier is the whole first sub-block, so both animation ids match only with their
      // 3-byte code; with no sub-blocks the id is empty and the extension becomes an unknown
      // application one.
      std::string id =
          blocks.empty() ? std::string() : std::string(blocks[0].begin(), blocks[0].end());
      if (id == "NETSCAPE2.0" || id == "ANIMEXTS1.0")
        ext = std::make_unique<TGIFAppExtNSLoop>();
      else
        ext = std::make_unique<TGIFUnknownAppExtension>();
      break;
    }
    default:
      // The loader calls this for every extension label, so an unknown label ends the whole load
      // with this error.
      throw EGIFError(gif_text::kUnknownExtension);
  }
  // The typed classes read their fields here; construction alone leaves them at their defaults.
  ext->SetBlocks(blocks);
  return ext;
}

std::unique_ptr<TGIFExtension> TGIFGraphicControlExtension::Clone() const {
  return std::make_unique<TGIFGraphicControlExtension>(*this);
}

// A short block leaves the missing fields at 0.
void TGIFGraphicControlExtension::SetBlocks(TGIFSubBlocks blocks) {
  std::vector<uint8_t> b = blocks.empty() ? std::vector<uint8_t>() : blocks[0];
  b.resize(4, 0);
  // Disposal is bits 2..4 of the packed byte, user input bit 1 and the transparency flag bit 0.
  Disposal = (b[0] >> 2) & 7;
  UserInput = (b[0] & 2) != 0;
  Transparent = (b[0] & 1) != 0;
  // Little-endian: bytes 0x2C and 0x01 give 300, three seconds.
  Delay = static_cast<uint16_t>(b[1] | (b[2] << 8));
  TransparentColorIndex = b[3];
}

TGIFSubBlocks TGIFGraphicControlExtension::GetBlocks() const {
  // Rebuilt from the fields alone: reserved packed bits and any further sub-blocks read in are not
  // written back.
  uint8_t packed =
      static_cast<uint8_t>(((Disposal & 7) << 2) | (UserInput ? 2 : 0) | (Transparent ? 1 : 0));
  return {{packed, static_cast<uint8_t>(Delay & 0xFF), static_cast<uint8_t>(Delay >> 8),
           TransparentColorIndex}};
}

std::unique_ptr<TGIFExtension> TGIFCommentExtension::Clone() const {
  return std::make_unique<TGIFCommentExtension>(*this);
}

std::string TGIFCommentExtension::Text() const {
  std::string text;
  // Sub-blocks are joined with no separator between them.
  for (const auto& b : Blocks) text.append(b.begin(), b.end());
  return text;
}

std::unique_ptr<TGIFExtension> TGIFTextExtension::Clone() const {
  return std::make_unique<TGIFTextExtension>(*this);
}

std::unique_ptr<TGIFExtension> TGIFApplicationExtension::Clone() const {
  return std::make_unique<TGIFApplicationExtension>(*this);
}

std::string TGIFApplicationExtension::Identifier() const {
  return Blocks.empty() ? std::string() : std::string(Blocks[0].begin(), Blocks[0].end());
}

std::unique_ptr<TGIFExtension> TGIFAppExtNSLoop::Clone() const {
  return std::make_unique<TGIFAppExtNSLoop>(*this);
}

// The loop sub-block has id 1 and a 16-bit count; other sub-blocks are kept as they are.
void TGIFAppExtNSLoop::SetBlocks(TGIFSubBlocks blocks) {
  HasLoops = false;
  // Sub-block 0 is the identifier, so the search starts at 1; a block {1, 3, 0} gives Loops 3, and
  // {1, 0, 0} gives 0.
  for (size_t i = 1; i < blocks.size(); ++i)
    if (blocks[i].size() >= 3 && blocks[i][0] == 1) {
      HasLoops = true;
      Loops = static_cast<uint16_t>(blocks[i][1] | (blocks[i][2] << 8));
      break;
    }
  // GetBlocks is not overridden here, so the blocks written back are those stored, not rebuilt
  // from HasLoops and Loops.
  TGIFExtension::SetBlocks(std::move(blocks));
}

std::unique_ptr<TGIFExtension> TGIFUnknownAppExtension::Clone() const {
  return std::make_unique<TGIFUnknownAppExtension>(*this);
}

// ---- frames ----

const TGIFGraphicControlExtension* TGIFSubImage::GraphicControl() const {
  // Only the first graphic control block counts; the cast holds because only
  // TGIFGraphicControlExtension reports that label.
  for (const auto& e : Extensions)
    if (e->Label() == geGraphicControl)
      return static_cast<const TGIFGraphicControlExtension*>(e.get());
  return nullptr;
}

bool TGIFSubImage::Transparent() const {
  const auto* gce = GraphicControl();
  return gce && gce->Transparent;
}

uint8_t TGIFSubImage::TransparentIndex() const {
  const auto* gce = GraphicControl();
  // Without a graphic control block this is 0, so it means something only when Transparent is
  // true.
  return gce ? gce->TransparentColorIndex : 0;
}

const TGIFColorMap& TGIFSubImage::ActiveColorMap(const TGIFHeader& header) const {
  // The local table wins only when it has entries; the global one may itself be empty.
  return LocalColorMap.Count() > 0 ? LocalColorMap : header.GlobalColorMap;
}

// Extension blocks and sorted colour tables came with GIF89a.
TGIFVersion TGIFSubImage::Version() const {
  if (!Extensions.empty()) return TGIFVersion::gv89a;
  if (LocalColorMap.Count() > 0 && LocalColorMap.Sorted) return TGIFVersion::gv89a;
  return TGIFVersion::gv87a;
}

std::unique_ptr<TGIFSubImage> TGIFSubImage::Clone() const {
  auto copy = std::make_unique<TGIFSubImage>();
  // Each extension is copied through its own Clone, so the copy owns separate objects of the same
  // types; the other fields are copied by value.
  for (const auto& e : Extensions) copy->Extensions.push_back(e->Clone());
  copy->HasImage = HasImage;
  copy->Left = Left, copy->Top = Top, copy->Width = Width, copy->Height = Height;
  copy->Packed = Packed;
  copy->LocalColorMap = LocalColorMap;
  copy->Data = Data;
  return copy;
}

// ---- the image ----

void TGIFImage::Clear() {
  // Settings and event handlers are kept; only the file's contents go.
  Header = TGIFHeader{};
  Images.clear();
}

// The highest version any part needs; frames are looked at until one needs GIF89a.
TGIFVersion TGIFImage::Version() const {
  TGIFVersion v = Header.Version();
  for (const auto& img : Images) {
    // Once GIF89a is needed no later frame can raise the version further.
    if (v == TGIFVersion::gv89a) break;
    if (img->Version() == TGIFVersion::gv89a) v = TGIFVersion::gv89a;
  }
  return v;
}

void TGIFImage::Assign(const TGIFImage& source) {
  // Without this guard Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  Header = source.Header;
  for (const auto& img : source.Images) Images.push_back(img->Clone());
}

void TGIFImage::Warning(const std::string& text) const {
  // With no handler set, warnings are dropped.
  if (OnWarning) OnWarning(text);
}

void TGIFImage::Progress(const char* stage, int percent) const {
  // With no handler set, progress reports are dropped.
  if (OnProgress) OnProgress(stage, percent);
}

}  // namespace qv
