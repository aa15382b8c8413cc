// The TIFF family's settings, classes and registration.
#include "image/formats/tiff_format.h"

#include "image/formats/format_registry.h"

namespace qv {

// Library-wide settings for the TIFF code; both resolutions default to 300 per inch, each held as
// a numerator and a denominator.
bool TIFFReadAllPages = false;
int TIFFMaxPages = 1000;
uint16_t TIFFCompression = 1;
bool TIFFWriteCMYK = false;
bool TIFFWhiteIsZero = false;
bool TIFFBigEndian = false;
TTIFFResolutionUnit TIFFResolutionUnit = truInch;
TTIFFRational TIFFXResolution = {300, 1};
TTIFFRational TIFFYResolution = {300, 1};

TTIFFileFormatReader::TTIFFileFormatReader() {
  Extension = "tif";
  FormatName = "Tagged Image File Format";
  ClassName = "TTIFFileFormatReader";
  // TIFF files are recognised by their signature as well as by extension.
  HasSignature = true;
}

TTIFFFileFormatReader::TTIFFFileFormatReader() {
  Extension = "tiff";
  ClassName = "TTIFFFileFormatReader";
}

TTIFFileFormatWriter::TTIFFileFormatWriter() {
  Extension = "tif";
  FormatName = "Tagged Image File Format";
  ClassName = "TTIFFileFormatWriter";
  // One file can hold several images.
  MultiImage = true;
  // Every resolution but "2 colors": a two-colour palette has no TIFF form here.
  CanWriteResolutions = static_cast<TColorResolutions>(0xFF & ~ResolutionBit(cr2Colors));
}

TTIFFFileFormatWriter::TTIFFFileFormatWriter() {
  Extension = "tiff";
  ClassName = "TTIFFFileFormatWriter";
  Listed = false;
}

// One reader and one writer for each extension, tif and tiff, so a file with either extension
// finds both.
void RegisterTIFFFormats() {
  RegisterReader(std::make_unique<TTIFFileFormatReader>());
  RegisterReader(std::make_unique<TTIFFFileFormatReader>());
  RegisterWriter(std::make_unique<TTIFFileFormatWriter>());
  RegisterWriter(std::make_unique<TTIFFFileFormatWriter>());
}

}  // namespace qv
