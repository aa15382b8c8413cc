// The file-format framework: one reader and one writer object per extension, kept in two
// library-wide lists that loading and saving search.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;
class TStream;

constexpr size_t kHeaderProbeSize = 17;
using THeader = std::array<uint8_t, kHeaderProbeSize>;

class TFileFormatReaderWriter {
 public:
  virtual ~TFileFormatReaderWriter() = default;
  bool Listed = true;
  std::string Extension;   // lower case, no dot
  std::string FormatName;  // shown to the user and used in messages
  // Name used in the "no resolution" message, after the original class names.
  std::string ClassName;
};

struct TImageInfo {
  int ImageCount = 1;
  int BitCount = 0;
  std::string Colors;
  int Height = 0;
  int Width = 0;
  std::string SubFormat;
  std::string Details;
};

class TFileFormatReader : public TFileFormatReaderWriter {
 public:
  bool HasSignature = false;
  // header holds the first 17 bytes; bytes past the end of a short stream are zero.
  virtual bool CheckHeader(const THeader& header);
  virtual void Read(TStream& stream, TPixelGraphic& graphic, int index);
  // Describes image `index` without decoding pixels. Readers start from the base defaults.
  virtual void GetInfo(TStream& stream, int index, TImageInfo& info);
};

class TFileFormatWriter : public TFileFormatReaderWriter {
 public:
  bool MultiImage = false;
  TColorResolutions CanWriteResolutions = 0;
  virtual void Write(TStream& stream, TPixelGraphic& graphic);
  virtual void BeginWrite(TStream& stream);
  virtual void WriteImage(TStream& stream, TPixelGraphic& graphic);
  virtual void EndWrite(TStream& stream);
};

// The registered formats, sorted by extension. The first call registers every format.
const std::vector<std::unique_ptr<TFileFormatReader>>& ReaderList();
const std::vector<std::unique_ptr<TFileFormatWriter>>& WriterList();
// Appends a format and keeps the list in extension order.
void RegisterReader(std::unique_ptr<TFileFormatReader> reader);
void RegisterWriter(std::unique_ptr<TFileFormatWriter> writer);
// The BMP writer that SaveToStream and WriteData use whatever the target extension.
TFileFormatWriter& DefaultBMPWriter();

// The reader whose signature accepts the stream's first bytes, else (only for formats without
// a signature) the one of the extension; null when none fits or anything raises.
TFileFormatReader* FindReader(TStream& stream, const std::string& extension);
TFileFormatWriter* FindWriter(const std::string& extension);

struct TFileInfo {
  std::string FormatName;
  TImageInfo Info;
};
// Never raises: false when the file is missing, unreadable or of no known format.
bool GetFileInfo(const std::string& fileName, int index, TFileInfo& out);

// The colour resolution a graphic has now (its palette identified first).
TColorResolution CurrentColorResolution(TPixelGraphic& graphic);
// Text of a resolution from the message table ("256 colors", ...).
std::string ColorResolutionText(TColorResolution r);
// The first resolution of R's fallback row that the writer accepts; false when none.
bool FallbackResolution(TColorResolution current, TColorResolutions accepted,
                        TColorResolution& target);

// Lower-case extension of a file name without the dot; empty when the name has none.
std::string ExtractExtension(const std::string& fileName);
std::string LowerCase(std::string s);

}  // namespace qv
