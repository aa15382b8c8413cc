// The library's exceptions. Every one carries only a message from the message table.
#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// Deriving from std::runtime_error makes what() return the message, and a handler for
// std::runtime_error or std::exception also catches every exception declared here.
class EPixelGraphic : public std::runtime_error {
 public:
  explicit EPixelGraphic(const std::string& message) : std::runtime_error(message) {}
};

// Each use declares a class that adds nothing but a message constructor; explicit keeps a plain
// string from turning into an exception by accident. The macro is undefined after the list so its
// name does not leak into files that include this header.
#define QV_DECLARE_EXCEPTION(Name)                                      \
  class Name : public EPixelGraphic {                                   \
   public:                                                              \
    explicit Name(const std::string& message) : EPixelGraphic(message) {} \
  };

// The types differ only by type, so a handler picks one failure by its class or catches all of
// them as EPixelGraphic.
QV_DECLARE_EXCEPTION(EPGXYIndexOutOfRange)
QV_DECLARE_EXCEPTION(EPGNoPalette)
QV_DECLARE_EXCEPTION(EPGInvalidPaletteIndex)
QV_DECLARE_EXCEPTION(EPGEmpty)
QV_DECLARE_EXCEPTION(EPGCanWriteResolutionsEmpty)
QV_DECLARE_EXCEPTION(EPGCannotWriteColorRes)
QV_DECLARE_EXCEPTION(EPGFileFormatWritersEmpty)
QV_DECLARE_EXCEPTION(EPGUnknownExtension)
QV_DECLARE_EXCEPTION(EPGUnknownFileFormat)
QV_DECLARE_EXCEPTION(EPGUnknownClipboardFormat)
QV_DECLARE_EXCEPTION(EPGInvalidTempFile)
QV_DECLARE_EXCEPTION(EPGBMPFileFormatReader)
QV_DECLARE_EXCEPTION(EPGJPGFileFormatReaderWriter)
QV_DECLARE_EXCEPTION(EPGPNGFileFormatReaderWriter)
QV_DECLARE_EXCEPTION(EPGPCXFileFormatReader)
QV_DECLARE_EXCEPTION(EPGPxMFileFormatReader)
QV_DECLARE_EXCEPTION(EPGPxMFileFormatWriter)
QV_DECLARE_EXCEPTION(EPGTGAFileFormatReader)
QV_DECLARE_EXCEPTION(EPGTIFFileFormatReader)
QV_DECLARE_EXCEPTION(EPGTIFFileFormatWriter)
QV_DECLARE_EXCEPTION(EPGInvalidBitCountNum)
QV_DECLARE_EXCEPTION(EPGInvalidSize)
QV_DECLARE_EXCEPTION(EPGFilter)
QV_DECLARE_EXCEPTION(EPGSaturationHue)
QV_DECLARE_EXCEPTION(EPGConvFilter)

#undef QV_DECLARE_EXCEPTION

}  // namespace qv
