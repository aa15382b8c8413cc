// The portable anymaps: bitmap (pbm), graymap (pgm) and pixelmap (ppm), each as text
// (P1, P2, P3) or raw bytes (P4, P5, P6). One reader and one writer serve all three.
#pragma once

#include "image/formats/file_format.h"

namespace qv {

// Library-wide: false writes the text variants P1..P3, true the raw variants P4..P6.
extern bool PxMWriteBinary;

// Accepts all six magics, so a .pgm file that holds P6 data still reads correctly.
class TPxMFileFormatReader : public TFileFormatReader {
 public:
  TPxMFileFormatReader();
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

class TPBMFileFormatReader : public TPxMFileFormatReader {
 public:
  TPBMFileFormatReader();
  bool CheckHeader(const THeader& header) override;
};

class TPGMFileFormatReader : public TPxMFileFormatReader {
 public:
  TPGMFileFormatReader();
  bool CheckHeader(const THeader& header) override;
};

class TPPMFileFormatReader : public TPxMFileFormatReader {
 public:
  TPPMFileFormatReader();
  bool CheckHeader(const THeader& header) override;
};

// Picks the variant by its Extension.
class TPXMFileFormatWriter : public TFileFormatWriter {
 public:
  TPXMFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

class TPBMFileFormatWriter : public TPXMFileFormatWriter {
 public:
  TPBMFileFormatWriter();
};

class TPGMFileFormatWriter : public TPXMFileFormatWriter {
 public:
  TPGMFileFormatWriter();
};

class TPPMFileFormatWriter : public TPXMFileFormatWriter {
 public:
  TPPMFileFormatWriter();
};

}  // namespace qv
