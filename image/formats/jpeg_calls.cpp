/*
 * Bridges libjpeg to TStream and to a failure model without exceptions. The error hooks write
 * their text into the TJpegErrorManager and longjmp to the jump buffer that the innermost guarded
 * wrapper has just set, so that wrapper returns false. The source and destination managers move
 * bytes between libjpeg and the stream through a buffer the caller owns. They use the no-throw
 * stream helpers, whose failures also become a message and a jump. JpegInitErrorManager must run,
 * and cinfo->err must point at its pub member, before any wrapper or hook is used.
 */
#include "image/formats/jpeg_calls.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include <jerror.h>

#include "image/core/stream.h"
#include "image/formats/nothrow_stream.h"

namespace qv {

namespace {

// ---- error manager hooks ----

TJpegErrorManager* ErrorsOf(j_common_ptr cinfo) {
  // Valid only when cinfo->err points at the pub member of a TJpegErrorManager; pub comes first,
  // so both addresses match.
  return reinterpret_cast<TJpegErrorManager*>(cinfo->err);
}

// The message is already in err->message.
[[noreturn]] void Jump(j_common_ptr cinfo) {
  // Only ErrorExit can report a version mismatch, so jumps from other hooks clear a flag left by
  // an earlier failure.
  ErrorsOf(cinfo)->versionMismatch = false;
  std::longjmp(ErrorsOf(cinfo)->jump, 1);
}

void ErrorExit(j_common_ptr cinfo) {
  TJpegErrorManager* err = ErrorsOf(cinfo);
  (*err->pub.format_message)(cinfo, err->message);
  // These two codes mean the library and the caller's structures do not match, which is flagged
  // apart from damaged data.
  err->versionMismatch =
      err->pub.msg_code == JERR_BAD_LIB_VERSION || err->pub.msg_code == JERR_BAD_STRUCT_SIZE;
  std::longjmp(err->jump, 1);
}

// As the library's own default, only the first warning of an image is passed on; corrupt
// data can raise the same warning many times over.
void EmitMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes -1 for warnings and 0 or more for trace messages, which are dropped.
  if (level >= 0) return;  // trace output
  TJpegErrorManager* err = ErrorsOf(cinfo);
  // In raising mode a warning ends the call like an error, with its text in message.
  if (err->warningsAreErrors) {
    (*err->pub.format_message)(cinfo, err->message);
    Jump(cinfo);
  }
  // A warning's text is kept only when none has been counted and none is pending, while
  // num_warnings counts every call: three corrupt-data warnings keep the first text and a count of
  // 3.
  if (err->pub.num_warnings == 0 && !err->warningPending) {
    (*err->pub.format_message)(cinfo, err->warning);
    err->warningPending = true;
  }
  err->pub.num_warnings++;
}

// Nothing is printed; messages reach the caller only through message and warning.
void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  // Compression also calls the monitor, but it has no input scans to count.
  if (!cinfo->is_decompressor) return;
  TJpegErrorManager* err = ErrorsOf(cinfo);
  // With the default limit of 1000, the jump happens as the 1001st scan starts.
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= err->scanLimit) return;
  std::snprintf(err->message, sizeof err->message,
                "Progressive JPEG image has more than %d scans", err->scanLimit);
  Jump(cinfo);
}

// ---- source manager over a TStream ----

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  TJpegSource* src = reinterpret_cast<TJpegSource*>(cinfo->src);
  TJpegErrorManager* err = ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo));
  size_t got = 0;
  // A failing stream leaves its text in message and ends the call.
  if (!ReadNoThrow(src->stream, src->buffer, src->bufferSize, &got, err->message,
                   sizeof err->message))
    Jump(reinterpret_cast<j_common_ptr>(cinfo));
  if (got == 0) {
    // No bytes before anything was read means an empty file, a hard error; ERREXIT reaches
    // ErrorExit and jumps.
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A truncated file ends with an inserted end marker, as the library's own source does.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // The buffer must hold at least these two bytes. An inserted end marker lets libjpeg finish a
    // cut-off image with the data it has.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  // Cleared after the first fill, so a later empty read counts as truncation rather than an empty
  // file.
  src->startOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  TJpegSource* src = reinterpret_cast<TJpegSource*>(cinfo->src);
  size_t n = static_cast<size_t>(count);
  // With 100 bytes buffered, a skip of 250 empties the buffer and skips the remaining 150 in the
  // stream.
  if (n <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
    return;
  }
  n -= src->pub.bytes_in_buffer;
  src->pub.bytes_in_buffer = 0;
  TJpegErrorManager* err = ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (!SkipNoThrow(src->stream, static_cast<int64_t>(n), err->message, sizeof err->message))
    Jump(reinterpret_cast<j_common_ptr>(cinfo));
}

void TermSource(j_decompress_ptr) {}

// ---- destination manager over a TStream ----

void InitDestination(j_compress_ptr cinfo) {
  TJpegDestination* dst = reinterpret_cast<TJpegDestination*>(cinfo->dest);
  // Each flush starts again with the whole buffer free.
  dst->pub.next_output_byte = dst->buffer;
  dst->pub.free_in_buffer = dst->bufferSize;
}

void Flush(j_compress_ptr cinfo, size_t count) {
  TJpegDestination* dst = reinterpret_cast<TJpegDestination*>(cinfo->dest);
  TJpegErrorManager* err = ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (!WriteNoThrow(dst->stream, dst->buffer, count, err->message, sizeof err->message))
    Jump(reinterpret_cast<j_common_ptr>(cinfo));
}

// The library calls this only with a full buffer, whatever free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  TJpegDestination* dst = reinterpret_cast<TJpegDestination*>(cinfo->dest);
  // Written first, then the buffer is handed back empty; a write failure jumps out before the
  // reset.
  Flush(cinfo, dst->bufferSize);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  TJpegDestination* dst = reinterpret_cast<TJpegDestination*>(cinfo->dest);
  // Only the filled part goes out: a 4096-byte buffer with 1000 free writes 3096 bytes.
  size_t used = dst->bufferSize - dst->pub.free_in_buffer;
  if (used > 0) Flush(cinfo, used);
}

}  // namespace

// jpeg_std_error fills every field with the library defaults; the hooks set after it replace those
// defaults.
void JpegInitErrorManager(TJpegErrorManager* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.emit_message = EmitMessage;
  err->pub.output_message = OutputMessage;
  err->message[0] = '\0';
  err->versionMismatch = false;
  err->warning[0] = '\0';
  err->warningPending = false;
  err->warningsAreErrors = false;
  // The default scan limit for progressive files.
  err->scanLimit = 1000;
}

void JpegUseStreamSource(j_decompress_ptr cinfo, TJpegSource* source, TStream* stream,
                         JOCTET* buffer, size_t size) {
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  // Restart-marker recovery stays the library's own.
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.next_input_byte = nullptr;
  // With nothing buffered, the first read calls FillInputBuffer.
  source->pub.bytes_in_buffer = 0;
  source->stream = stream;
  source->buffer = buffer;
  source->bufferSize = size;
  source->startOfFile = true;
  cinfo->src = &source->pub;
}

void JpegReturnUnreadBytes(TJpegSource* source) {
  size_t unread = source->pub.bytes_in_buffer;
  source->pub.bytes_in_buffer = 0;
  if (unread == 0) return;
  try {
    // If 300 bytes were read ahead but not used, the stream moves back 300 bytes.
    source->stream->Seek(-static_cast<int64_t>(unread), TSeekOrigin::Current);
  } catch (...) {
    // The position after a finished read is a courtesy; the image itself is complete.
  }
}

void JpegUseStreamDestination(j_compress_ptr cinfo, TJpegDestination* destination,
                              TStream* stream, JOCTET* buffer, size_t size) {
  destination->pub.init_destination = InitDestination;
  destination->pub.empty_output_buffer = EmptyOutputBuffer;
  destination->pub.term_destination = TermDestination;
  destination->stream = stream;
  destination->buffer = buffer;
  destination->bufferSize = size;
  cinfo->dest = &destination->pub;
}

void JpegUseScanLimit(j_decompress_ptr cinfo, TJpegProgress* progress) {
  // The progress structure belongs to the caller and must live until decompression ends; the limit
  // is read from the error manager.
  progress->pub.progress_monitor = ProgressMonitor;
  cinfo->progress = &progress->pub;
}

// ---- guarded calls: a jump lands back here and becomes `false` ----

#define QV_JPEG_GUARD(cinfo) \
  if (setjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(cinfo))->jump)) return false

bool JpegCreateDecompress(j_decompress_ptr cinfo) {
  // The jump point lives in this wrapper's own frame and is set afresh on each call. A jump from
  // any hook during the call below returns here with setjmp nonzero, and the wrapper returns
  // false; the other wrappers work the same way.
  QV_JPEG_GUARD(cinfo);
  jpeg_create_decompress(cinfo);
  return true;
}

bool JpegSaveMarkers(j_decompress_ptr cinfo, int marker, unsigned int lengthLimit) {
  QV_JPEG_GUARD(cinfo);
  jpeg_save_markers(cinfo, marker, lengthLimit);
  return true;
}

bool JpegReadHeader(j_decompress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  // TRUE requires an image, so a stream that holds only tables fails.
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool JpegCalcOutputDimensions(j_decompress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

bool JpegStartDecompress(j_decompress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  jpeg_start_decompress(cinfo);
  return true;
}

bool JpegReadScanline(j_decompress_ptr cinfo, JSAMPROW row) {
  QV_JPEG_GUARD(cinfo);
  // libjpeg takes an array of rows; one row is requested per call, and the caller checks
  // output_scanline to see whether it came.
  JSAMPROW rows[1] = {row};
  jpeg_read_scanlines(cinfo, rows, 1);
  return true;
}

bool JpegFinishDecompress(j_decompress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  jpeg_finish_decompress(cinfo);
  return true;
}

bool JpegCreateCompress(j_compress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  jpeg_create_compress(cinfo);
  return true;
}

bool JpegStartCompress(j_compress_ptr cinfo, const TJpegCompressSettings* settings) {
  QV_JPEG_GUARD(cinfo);
  // Defaults come first because jpeg_set_defaults resets the scan script, quality tables and DCT
  // method that are set after it.
  jpeg_set_defaults(cinfo);
  if (settings->progressive) jpeg_simple_progression(cinfo);
  // TRUE limits the quantization values to the baseline range.
  jpeg_set_quality(cinfo, settings->quality, TRUE);
  cinfo->dct_method = settings->dctMethod;
  // TRUE writes a complete set of tables into the file.
  jpeg_start_compress(cinfo, TRUE);
  return true;
}

bool JpegWriteScanline(j_compress_ptr cinfo, JSAMPROW row) {
  QV_JPEG_GUARD(cinfo);
  JSAMPROW rows[1] = {row};
  jpeg_write_scanlines(cinfo, rows, 1);
  return true;
}

bool JpegFinishCompress(j_compress_ptr cinfo) {
  QV_JPEG_GUARD(cinfo);
  jpeg_finish_compress(cinfo);
  return true;
}

#undef QV_JPEG_GUARD

}  // namespace qv
