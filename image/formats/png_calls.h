// Guarded calls into libpng. libpng reports errors by a callback that must not return, so
// every call that can fail goes through one of these C-style functions: each sets a jump
// point, makes the call and reports failure as `false` with the text kept in the context.
// No C++ object lives in any frame a longjmp crosses; the caller turns a `false` into the
// format's exception after the function has returned.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include <png.h>

namespace qv {

class TStream;

// Error and I/O context of one read or write. Plain data only.
struct TPngContext {
  jmp_buf jump;
  char message[512];  // text of the error that ended the last failed call
  char warning[256];  // first warning since the caller last looked
  char endOfFile[128];  // message 32, copied beforehand: callbacks that may jump build no strings
  bool warningPending;
  bool warningsAreErrors;  // the warning action raises: a warning ends the call at once
  TStream* stream;
  // Read-ahead, so that libpng's many small reads do not each reach the stream.
  uint8_t* buffer;
  size_t bufferSize;
  size_t bufferStart;
  size_t bufferEnd;
};

// The transformations of a read, applied in one guarded call before the rows.
struct TPngReadSetup {
  bool compose;              // compose transparency against `background`
  png_color_16 background;
  int backgroundGammaCode;   // PNG_BACKGROUND_GAMMA_FILE or _SCREEN
  bool swapRedBlue;
  int passes;                // out: 1, or 7 for interlaced files
};

struct TPngWriteSetup {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  const png_color* palette;  // palette files only
  int paletteCount;
  bool writeGamma;
  double fileGamma;
  bool swapRedBlue;
};

void PngInitContext(TPngContext* context, TStream* stream, uint8_t* buffer, size_t size,
                    bool warningsAreErrors);
// Hands back the bytes read ahead so the stream stands right after the PNG data.
void PngReturnUnreadBytes(TPngContext* context);

// Both create the library structure and its information structure with our error, warning
// and I/O hooks. On failure `*failedCall` names the function that failed.
bool PngCreateRead(TPngContext* context, png_structp* png, png_infop* info,
                   const char** failedCall);
bool PngCreateWrite(TPngContext* context, png_structp* png, png_infop* info,
                    const char** failedCall);
// Limits of the library's own allocations, from the image library's size limit.
void PngApplyLimits(png_structp png, uint64_t maxImageBytes);

bool PngReadInfo(png_structp png, png_infop info);
bool PngSetupRead(png_structp png, png_infop info, TPngReadSetup* setup);
bool PngReadRow(png_structp png, png_bytep row);
bool PngReadEnd(png_structp png, png_infop info);

bool PngWriteHeader(png_structp png, png_infop info, const TPngWriteSetup* setup);
bool PngWriteRow(png_structp png, png_bytep row);
bool PngWriteEnd(png_structp png, png_infop info);

}  // namespace qv
