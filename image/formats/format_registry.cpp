#include "image/formats/format_registry.h"

namespace qv {

// Registration order is kept for equal extensions; the lists themselves are sorted.
void RegisterBuiltInFormats() {
  RegisterBMPFormats();
  RegisterJPEGPNGFormats();
  RegisterPCXFormats();
  RegisterPxMFormats();
  RegisterTGAFormats();
  RegisterTIFFFormats();
  RegisterGIFFormats();
  RegisterWebPFormats();
  RegisterHEIFFormats();
}

}  // namespace qv
