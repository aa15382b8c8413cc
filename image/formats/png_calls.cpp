/*
 * Binds libpng to a TStream through a TPngContext that serves as both the error pointer and the
 * I/O pointer. Reads refill the context's buffer from the stream, writes go straight through, and
 * errors copy their text into the context and longjmp back. Each exported call sets its own jump
 * point first, so a libpng error inside it returns false instead of unwinding, and the caller
 * reads context->message. Warnings wait in the context until the caller collects them, unless they
 * are to be treated as errors.
 */
#include "image/formats/png_calls.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/nothrow_stream.h"

namespace qv {

namespace {

// ---- hooks ----

TPngContext* ContextOf(png_const_structrp png) {
  return static_cast<TPngContext*>(png_get_error_ptr(png));
}

// Lands in the setjmp of the guarded call that is running, turning that call into a false return.
[[noreturn]] void Jump(TPngContext* context) { std::longjmp(context->jump, 1); }

void ErrorFn(png_structp png, png_const_charp message) {
  TPngContext* context = ContextOf(png);
  CopyText(context->message, sizeof context->message, message ? message : "");
  // libpng needs an error callback never to return, hence the jump.
  Jump(context);
}

// Only the first warning between two looks is kept; the caller passes it on after each call.
void WarningFn(png_structp png, png_const_charp message) {
  TPngContext* context = ContextOf(png);
  // In raise mode a warning takes the error path and ends the current call.
  if (context->warningsAreErrors) {
    CopyText(context->message, sizeof context->message, message ? message : "");
    Jump(context);
  }
  if (context->warningPending) return;
  CopyText(context->warning, sizeof context->warning, message ? message : "");
  context->warningPending = true;
}

void ReadData(png_structp png, png_bytep data, size_t length) {
  TPngContext* c = static_cast<TPngContext*>(png_get_io_ptr(png));
  while (length > 0) {
    if (c->bufferStart == c->bufferEnd) {
      size_t got = 0;
      if (!ReadNoThrow(c->stream, c->buffer, c->bufferSize, &got, c->message, sizeof c->message))
        Jump(c);
      // A read of zero bytes means the stream ended before libpng had all it asked for.
      if (got == 0) {
        CopyText(c->message, sizeof c->message, c->endOfFile);
        Jump(c);
      }
      c->bufferStart = 0;
      c->bufferEnd = got;
    }
    // Example: with 10 bytes wanted and 4 buffered, 4 are copied, the buffer is refilled, then 6
    // more are copied.
    size_t n = c->bufferEnd - c->bufferStart;
    if (n > length) n = length;
    std::memcpy(data, c->buffer + c->bufferStart, n);
    c->bufferStart += n;
    data += n;
    length -= n;
  }
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  TPngContext* c = static_cast<TPngContext*>(png_get_io_ptr(png));
  if (!WriteNoThrow(c->stream, data, length, c->message, sizeof c->message)) Jump(c);
}

// Does nothing; each write has already gone to the stream in WriteData.
void FlushData(png_structp) {}

}  // namespace

void PngInitContext(TPngContext* context, TStream* stream, uint8_t* buffer, size_t size,
                    bool warningsAreErrors) {
  // The end-of-file text is fetched here, outside any jump, so ReadData only has to copy it.
  CopyText(context->endOfFile, sizeof context->endOfFile, GetMessage(32).c_str());
  context->message[0] = '\0';
  context->warning[0] = '\0';
  context->warningPending = false;
  context->warningsAreErrors = warningsAreErrors;
  context->stream = stream;
  context->buffer = buffer;
  context->bufferSize = size;
  context->bufferStart = context->bufferEnd = 0;
}

void PngReturnUnreadBytes(TPngContext* context) {
  // These are bytes read ahead but never given to libpng; seeking back by that count leaves the
  // stream just past the image.
  size_t unread = context->bufferEnd - context->bufferStart;
  context->bufferStart = context->bufferEnd = 0;
  if (unread == 0) return;
  try {
    context->stream->Seek(-static_cast<int64_t>(unread), TSeekOrigin::Current);
  } catch (...) {
    // The position after a finished read is a courtesy; the image itself is complete.
  }
}

void PngApplyLimits(png_structp png, uint64_t maxImageBytes) {
  // No row of the widest pixels (8 bytes) and no column of the narrowest rows (4 bytes)
  // may alone exceed the limit; chunk buffers stay within libpng's default and the limit.
  const uint64_t cap = PNG_UINT_31_MAX;
  // Example: a 1 GiB limit allows a width up to 134217728 and a height up to 268435456, both below
  // libpng's 31-bit maximum.
  uint64_t width = maxImageBytes / 8, height = maxImageBytes / 4;
  png_set_user_limits(png, static_cast<png_uint_32>(width < cap ? width : cap),
                      static_cast<png_uint_32>(height < cap ? height : cap));
  const uint64_t chunkDefault = 8000000;
  // Chunk allocations are capped at the smaller of the limit and 8000000 bytes.
  png_set_chunk_malloc_max(
      png, static_cast<png_alloc_size_t>(maxImageBytes < chunkDefault ? maxImageBytes : chunkDefault));
}

// ---- guarded calls: a jump lands back here and becomes `false` ----

#define QV_PNG_GUARD(context) \
  if (setjmp((context)->jump)) return false

bool PngCreateRead(TPngContext* context, png_structp* png, png_infop* info,
                   const char** failedCall) {
  *png = nullptr;
  *info = nullptr;
  *failedCall = nullptr;
  // The outputs are cleared before the guard, so after a jump the caller sees nullptr for anything
  // not yet created and can destroy whatever was.
  QV_PNG_GUARD(context);
  *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, ErrorFn, WarningFn);
  if (!*png) {
    *failedCall = "png_create_read_struct";
    return false;
  }
  *info = png_create_info_struct(*png);
  if (!*info) {
    *failedCall = "png_create_info_struct";
    return false;
  }
  png_set_read_fn(*png, context, ReadData);
  // Chunks the reader never uses are skipped unread. libpng would otherwise buffer each whole,
  // at whatever length a hostile file declares, and only warn that it exceeds the limit.
  static const png_byte kUnused[] = {'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0,
                                     't', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                     'i', 'T', 'X', 't', 0, 'p', 'C', 'A', 'L', 0,
                                     's', 'C', 'A', 'L', 0, 'e', 'X', 'I', 'f', 0};
  // Each entry is four letters and a zero, so the entry count is the table size divided by 5.
  png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_NEVER, kUnused,
                              static_cast<int>(sizeof kUnused / 5));
  return true;
}

bool PngCreateWrite(TPngContext* context, png_structp* png, png_infop* info,
                    const char** failedCall) {
  *png = nullptr;
  *info = nullptr;
  *failedCall = nullptr;
  QV_PNG_GUARD(context);
  *png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, ErrorFn, WarningFn);
  if (!*png) {
    *failedCall = "png_create_write_struct";
    return false;
  }
  *info = png_create_info_struct(*png);
  if (!*info) {
    *failedCall = "png_create_info_struct";
    return false;
  }
  png_set_write_fn(*png, context, WriteData, FlushData);
  return true;
}

bool PngReadInfo(png_structp png, png_infop info) {
  QV_PNG_GUARD(ContextOf(png));
  png_read_info(png, info);
  return true;
}

bool PngSetupRead(png_structp png, png_infop info, TPngReadSetup* setup) {
  QV_PNG_GUARD(ContextOf(png));
  // Transformations must be requested before png_read_update_info, which fixes the layout of the
  // output rows.
  if (setup->compose)
    png_set_background(png, &setup->background, setup->backgroundGammaCode, 0, 1.0);
  // 16-bit samples become 8-bit ones, so every row is read with 8-bit samples.
  png_set_strip_16(png);
  if (setup->swapRedBlue) png_set_bgr(png);
  // passes is 7 for Adam7-interlaced images and 1 otherwise, and the caller must read every row
  // that many times.
  setup->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool PngReadRow(png_structp png, png_bytep row) {
  QV_PNG_GUARD(ContextOf(png));
  png_bytep rows[1] = {row};
  png_read_rows(png, rows, nullptr, 1);
  return true;
}

bool PngReadEnd(png_structp png, png_infop info) {
  QV_PNG_GUARD(ContextOf(png));
  png_read_end(png, info);
  return true;
}

bool PngWriteHeader(png_structp png, png_infop info, const TPngWriteSetup* setup) {
  QV_PNG_GUARD(ContextOf(png));
  png_set_IHDR(png, info, setup->width, setup->height, setup->bitDepth, setup->colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (setup->colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, setup->palette, setup->paletteCount);
  if (setup->writeGamma) png_set_gAMA(png, info, setup->fileGamma);
  png_write_info(png, info);
  // Set after png_write_info; it affects only the row data, which is supplied in blue-green-red
  // order.
  if (setup->swapRedBlue) png_set_bgr(png);
  return true;
}

bool PngWriteRow(png_structp png, png_bytep row) {
  QV_PNG_GUARD(ContextOf(png));
  png_write_row(png, row);
  return true;
}

bool PngWriteEnd(png_structp png, png_infop info) {
  QV_PNG_GUARD(ContextOf(png));
  png_write_end(png, info);
  return true;
}

#undef QV_PNG_GUARD

}  // namespace qv
