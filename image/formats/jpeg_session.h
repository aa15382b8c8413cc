// One libjpeg decompressor or compressor over a TStream, created and destroyed with the
// object, whose calls raise the library's "JPG: " exception and route warnings through the
// graphic's warning action.
#pragma once

#include <memory>
#include <string>

#include "image/core/types.h"
#include "image/formats/jpeg_calls.h"

namespace qv {

class TStream;

[[noreturn]] void JpegFail(const std::string& text);
// Applies a warning action to a library warning; caption "JPG Warning" as the boxes show it.
void JpegWarning(TPGWarningAction action, const std::string& text);

class TJpegDecompressor {
 public:
  TJpegDecompressor(TStream& stream, TPGWarningAction warningAction);
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  jpeg_decompress_struct& Info() { return cinfo_; }
  // Keeps APP1 markers so that the EXIF orientation can be read after the header.
  void SaveExifMarkers();
  void ReadHeader();
  // EXIF orientation 1..8 of the file read so far, 1 when it has none.
  int Orientation();
  void CalcOutputDimensions();
  void StartDecompress();
  void ReadScanline(uint8_t* row);
  void Finish();

 private:
  void Check(bool ok);

  TJpegErrorManager err_{};
  jpeg_decompress_struct cinfo_{};
  TJpegSource source_{};
  TJpegProgress progress_{};
  std::unique_ptr<JOCTET[]> buffer_;
  TPGWarningAction action_;
  bool created_ = false;
};

class TJpegCompressor {
 public:
  TJpegCompressor(TStream& stream, TPGWarningAction warningAction);
  ~TJpegCompressor();
  TJpegCompressor(const TJpegCompressor&) = delete;
  TJpegCompressor& operator=(const TJpegCompressor&) = delete;

  jpeg_compress_struct& Info() { return cinfo_; }
  void Start(const TJpegCompressSettings& settings);
  void WriteScanline(uint8_t* row);
  void Finish();

 private:
  void Check(bool ok);

  TJpegErrorManager err_{};
  jpeg_compress_struct cinfo_{};
  TJpegDestination destination_{};
  std::unique_ptr<JOCTET[]> buffer_;
  TPGWarningAction action_;
  bool created_ = false;
};

}  // namespace qv
