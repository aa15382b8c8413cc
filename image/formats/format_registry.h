// Registration of every built-in format, run once when the library starts.
#pragma once

namespace qv {

void RegisterBuiltInFormats();

// One registration function per format family, each in its family's module.
void RegisterBMPFormats();
void RegisterJPEGPNGFormats();
void RegisterPCXFormats();
void RegisterPxMFormats();
void RegisterTGAFormats();
void RegisterTIFFFormats();
void RegisterGIFFormats();
void RegisterWebPFormats();
void RegisterHEIFFormats();

}  // namespace qv
