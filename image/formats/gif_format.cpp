#include "image/formats/gif_format.h"

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/bmp_format.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_bitmap.h"
#include "image/formats/gif_image.h"
#include "image/formats/gif_loader.h"

namespace qv {

namespace {

constexpr int kProgressMax = 100;

void CheckIndex(int index) {
  if (index > 1) throw EPixelGraphic("Index > 1");
}

// The codec's bitmap goes into the graphic through the graphic's own BMP reading. Each copy
// is freed as soon as the next one exists, so that at most two are held at a time.
void GIFToGraphic(TGIFImage& gif, TPixelGraphic& graphic) {
  TMemoryStream bmp;
  {
    TGIFBitmap bitmap = gif.Bitmap();
    gif.Clear();
    // An image without a frame, or one of zero size, has nothing to show.
    if (bitmap.Empty()) throw EGIFError(GetMessage(35));
    bmp.Reserve(1078 + static_cast<size_t>(RowBytes(bitmap.Width(), 8)) * bitmap.Height());
    bitmap.SaveToStream(bmp);
  }
  bmp.SetPosition(0);
  graphic.Gamma = DisplayGamma;
  TBMPFileFormatReader().Read(bmp, graphic, 0);
  graphic.IdentifyPalette();
}

}  // namespace

TGIFFileFormatReader::TGIFFileFormatReader() {
  Extension = "gif";
  FormatName = "GIF-Format";
  ClassName = "TGIFFileFormatReader";
  Listed = false;
  HasSignature = true;
}

bool TGIFFileFormatReader::CheckHeader(const THeader& header) {
  return header[0] + header[1] + header[2] == 214;
}

void TGIFFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  CheckIndex(index);
  graphic.ProgressStart();
  try {
    bool abort = graphic.Progress(10, kProgressMax);
    TGIFImage gif;
    gif.LoadFromStream(stream, 1);
    abort = graphic.Progress(90, kProgressMax) || abort;
    abort = graphic.Progress(100, kProgressMax) || abort;
    if (!abort) GIFToGraphic(gif, graphic);
  } catch (...) {
    graphic.Progress(100, kProgressMax);
    graphic.ProgressEnd();
    throw;
  }
  graphic.Progress(100, kProgressMax);
  graphic.ProgressEnd();
}

void TGIFFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  CheckIndex(index);
  TGIFHeader header;
  TGIFLoader loader(stream, nullptr);
  loader.ReadHeader(header);
  int images = 0;
  while (auto frame = loader.NextFrame(header, false))
    if (frame->HasImage) ++images;
  info.Width = header.Width;
  info.Height = header.Height;
  info.BitCount = 8;
  info.Colors = "256";
  info.ImageCount = images;
}

TGIFFileFormatWriter::TGIFFileFormatWriter() {
  Extension = "gif";
  FormatName = "GIF-Format";
  ClassName = "TGIFFileFormatWriter";
  Listed = false;
  CanWriteResolutions = ResolutionBit(cr256Colors);
}

// Abort from the progress handler does not stop writing.
void TGIFFileFormatWriter::Write(TStream& stream, TPixelGraphic& graphic) {
  graphic.ProgressStart();
  try {
    graphic.Progress(10, kProgressMax);
    TGIFImage gif;
    {
      // Scoped so that each copy of the pixels goes as soon as the next one exists.
      TGIFBitmap bitmap;
      graphic.Progress(50, kProgressMax);
      {
        TMemoryStream bmp;
        graphic.SaveToStream(bmp);
        bmp.SetPosition(0);
        bitmap.LoadFromStream(bmp);
      }
      gif.Assign(bitmap);
    }
    graphic.Progress(90, kProgressMax);
    gif.SaveToStream(stream);
    graphic.Progress(100, kProgressMax);
  } catch (...) {
    graphic.ProgressEnd();
    throw;
  }
  graphic.ProgressEnd();
}

void RegisterGIFFormats() {
  RegisterReader(std::make_unique<TGIFFileFormatReader>());
  RegisterWriter(std::make_unique<TGIFFileFormatWriter>());
}

}  // namespace qv
