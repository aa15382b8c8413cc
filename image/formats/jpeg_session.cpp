/*
 * Wraps one libjpeg decompression or compression in an object. The constructor installs the error
 * manager before creating the library struct, then connects the stream through a 64 KiB buffer.
 * The destructor destroys the struct only if creation succeeded. Every library step goes through
 * Check, which turns a failed call into a "JPG: " exception and otherwise hands on the warning
 * pending from that call. The decompressor also caps whole-image memory and reports a missing
 * backing store as an over-large picture.
 */
#include "image/formats/jpeg_session.h"

#include <climits>

#include <jerror.h>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/exif_orientation.h"
#include "image/formats/warnings.h"

namespace qv {

namespace {

const char kTag[] = "JPG: ";
constexpr size_t kBufferSize = 64 * 1024;

void ThrowFailure(const TJpegErrorManager& err) {
  // A version mismatch takes a fixed text in place of the message copied by the error manager.
  JpegFail(err.versionMismatch ? std::string("Invalid library version") : std::string(err.message));
}

// Hands a warning the library raised during the last call to the graphic's warning action.
void PassOnWarning(TJpegErrorManager& err, TPGWarningAction action) {
  if (!err.warningPending) return;
  // The flag is cleared before JpegWarning, which may throw, so the same warning is never passed
  // on twice.
  err.warningPending = false;
  JpegWarning(action, err.warning);
}

}  // namespace

void JpegFail(const std::string& text) { throw EPGJPGFileFormatReaderWriter(kTag + text); }

void JpegWarning(TPGWarningAction action, const std::string& text) {
  switch (HandleReaderWarning(action, "JPG ", text)) {
    case TWarningOutcome::Continue: return;
    // Aborted and Raise both end in an exception, the first with a fixed message and the second
    // with the warning text itself, so neither returns.
    case TWarningOutcome::Aborted: JpegFail(GetMessage(29));
    case TWarningOutcome::Raise: JpegFail(text);
  }
}

// ---- decompression ----

TJpegDecompressor::TJpegDecompressor(TStream& stream, TPGWarningAction warningAction)
    : buffer_(new JOCTET[kBufferSize]), action_(warningAction) {
  JpegInitErrorManager(&err_);
  err_.warningsAreErrors = warningAction == pgwaRaise;
  cinfo_.err = &err_.pub;
  Check(JpegCreateDecompress(&cinfo_));
  // Set only after creation succeeds, so if Check above throws, the destructor has nothing to
  // destroy.
  created_ = true;
  JpegUseStreamSource(&cinfo_, &source_, &stream, buffer_.get(), kBufferSize);
  JpegUseScanLimit(&cinfo_, &progress_);
  // Whole-image buffers (progressive files) follow the library's size limit, so a small
  // hostile header cannot make the library claim gigabytes.
  cinfo_.mem->max_memory_to_use =
      static_cast<long>(MaxImageBytes < static_cast<uint64_t>(LONG_MAX) ? MaxImageBytes : LONG_MAX);
}

TJpegDecompressor::~TJpegDecompressor() {
  if (created_) jpeg_destroy_decompress(&cinfo_);
}

// Example: a 10000 x 8000 three-component picture is reported as "10000 x 8000 x 24" followed by
// message 24, inside message 27.
void TJpegDecompressor::Check(bool ok) {
  // libjpeg has no backing store: a whole-image buffer over max_memory_to_use ends here, and
  // that is the picture exceeding the library's limit rather than a broken file.
  if (!ok && err_.pub.msg_code == JERR_NO_BACKING_STORE)
    JpegFail(FormatMessage1(27, std::to_string(cinfo_.image_width) + " x " +
                                    std::to_string(cinfo_.image_height) + " x " +
                                    std::to_string(8 * cinfo_.num_components) + " " +
                                    GetMessage(24)));
  // Every other failure throws the copied library message, and a pending warning is looked at only
  // after a call that succeeded.
  if (!ok) ThrowFailure(err_);
  PassOnWarning(err_, action_);
}

// Must run before ReadHeader so that the library keeps APP1 markers; 0xFFFF is the largest length
// a marker can carry.
void TJpegDecompressor::SaveExifMarkers() { Check(JpegSaveMarkers(&cinfo_, JPEG_APP0 + 1, 0xFFFF)); }

void TJpegDecompressor::ReadHeader() { Check(JpegReadHeader(&cinfo_)); }

int TJpegDecompressor::Orientation() {
  for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    // The first APP1 marker that yields a non-zero orientation wins; markers giving 0 are passed
    // over.
    int orientation = ExifOrientation(m->data, m->data_length);
    if (orientation != 0) return orientation;
  }
  return 1;
}

void TJpegDecompressor::CalcOutputDimensions() { Check(JpegCalcOutputDimensions(&cinfo_)); }

void TJpegDecompressor::StartDecompress() { Check(JpegStartDecompress(&cinfo_)); }

void TJpegDecompressor::ReadScanline(uint8_t* row) { Check(JpegReadScanline(&cinfo_, row)); }

void TJpegDecompressor::Finish() {
  Check(JpegFinishDecompress(&cinfo_));
  // Gives back bytes that were read ahead into the buffer but not consumed, so the stream ends
  // just after the image.
  JpegReturnUnreadBytes(&source_);
}

// ---- compression ----

TJpegCompressor::TJpegCompressor(TStream& stream, TPGWarningAction warningAction)
    : buffer_(new JOCTET[kBufferSize]), action_(warningAction) {
  JpegInitErrorManager(&err_);
  err_.warningsAreErrors = warningAction == pgwaRaise;
  cinfo_.err = &err_.pub;
  // Same order as the decompressor: the error manager first, then the struct, then the
  // destination.
  Check(JpegCreateCompress(&cinfo_));
  created_ = true;
  JpegUseStreamDestination(&cinfo_, &destination_, &stream, buffer_.get(), kBufferSize);
}

TJpegCompressor::~TJpegCompressor() {
  if (created_) jpeg_destroy_compress(&cinfo_);
}

// Same failure and warning rule as the decompressor's Check, without the memory-limit case.
void TJpegCompressor::Check(bool ok) {
  if (!ok) ThrowFailure(err_);
  PassOnWarning(err_, action_);
}

void TJpegCompressor::Start(const TJpegCompressSettings& settings) {
  Check(JpegStartCompress(&cinfo_, &settings));
}

void TJpegCompressor::WriteScanline(uint8_t* row) { Check(JpegWriteScanline(&cinfo_, row)); }

void TJpegCompressor::Finish() { Check(JpegFinishCompress(&cinfo_)); }

}  // namespace qv
