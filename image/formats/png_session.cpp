/*
 * Holds one libpng read or write structure per object and turns the C-style guarded calls into
 * exceptions. Each constructor fills the context, then creates the library structures; on failure
 * it frees whatever was made and throws. Every later call goes through Check: a false result
 * throws the context's message, and a success passes on any pending warning. The reader owns a
 * read-ahead buffer that it lends to the context, and ReadEnd gives its unread bytes back to the
 * stream.
 */
#include "image/formats/png_session.h"

#include <zlib.h>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/warnings.h"

namespace qv {

namespace {

const char kTag[] = "PNG: ";
constexpr size_t kReadAhead = 64 * 1024;

// Hands a warning the library raised during the last call to the graphic's warning action.
void PassOnWarning(TPngContext& context, TPGWarningAction action) {
  // The flag is cleared before PngWarning, which may throw, so that one warning is never passed on
  // twice.
  if (!context.warningPending) return;
  context.warningPending = false;
  PngWarning(action, context.warning);
}

// A failed creation names the call that failed; anything else carries the library's text.
[[noreturn]] void CreationFailed(const TPngContext& context, const char* failedCall) {
  // Only a failed create function sets failedCall; otherwise the library's own text explains the
  // failure.
  if (failedCall) PngFail(FormatMessage1(31, failedCall));
  PngFail(context.message);
}

}  // namespace

void PngFail(const std::string& text) { throw EPGPNGFileFormatReaderWriter(kTag + text); }

void PngWarning(TPGWarningAction action, const std::string& text) {
  switch (HandleReaderWarning(action, "PNG ", text)) {
    case TWarningOutcome::Continue: return;
    // PngFail never returns, so these cases cannot fall through.
    case TWarningOutcome::Aborted: PngFail(GetMessage(29));
    case TWarningOutcome::Raise: PngFail(text);
  }
}

void PngCheckLibraryVersion() {
  // Same major and minor version of libpng (its structure layout), same zlib generation.
  bool pngMatches = png_access_version_number() / 100 == PNG_LIBPNG_VER / 100;
  bool zlibMatches = zlibVersion()[0] == ZLIB_VERSION[0];
  if (!pngMatches || !zlibMatches) PngFail("Invalid library version");
}

// ---- reading ----

TPngReader::TPngReader(TStream& stream, TPGWarningAction warningAction)
    : buffer_(new uint8_t[kReadAhead]), action_(warningAction) {
  // With pgwaRaise a warning ends the libpng call at once instead of being passed on afterwards.
  PngInitContext(&context_, &stream, buffer_.get(), kReadAhead, warningAction == pgwaRaise);
  const char* failedCall = nullptr;
  if (!PngCreateRead(&context_, &png_, &info_, &failedCall)) {
    // The destructor will not run because the constructor throws, so any partly created structures
    // are freed here.
    png_destroy_read_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr, nullptr);
    CreationFailed(context_, failedCall);
  }
  PngApplyLimits(png_, MaxImageBytes);
}

TPngReader::~TPngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

void TPngReader::Check(bool ok) {
  // A pending warning is passed on only after a successful call.
  if (!ok) PngFail(context_.message);
  PassOnWarning(context_, action_);
}

void TPngReader::ReadInfo() { Check(PngReadInfo(png_, info_)); }

void TPngReader::Setup(TPngReadSetup& setup) { Check(PngSetupRead(png_, info_, &setup)); }

void TPngReader::ReadRow(uint8_t* row) { Check(PngReadRow(png_, row)); }

void TPngReader::ReadEnd() {
  Check(PngReadEnd(png_, info_));
  PngReturnUnreadBytes(&context_);
}

// ---- writing ----

TPngWriter::TPngWriter(TStream& stream, TPGWarningAction warningAction) : action_(warningAction) {
  // No read-ahead buffer is given: it serves reading only.
  PngInitContext(&context_, &stream, nullptr, 0, warningAction == pgwaRaise);
  const char* failedCall = nullptr;
  if (!PngCreateWrite(&context_, &png_, &info_, &failedCall)) {
    png_destroy_write_struct(png_ ? &png_ : nullptr, info_ ? &info_ : nullptr);
    CreationFailed(context_, failedCall);
  }
}

TPngWriter::~TPngWriter() { png_destroy_write_struct(&png_, &info_); }

void TPngWriter::Check(bool ok) {
  if (!ok) PngFail(context_.message);
  PassOnWarning(context_, action_);
}

void TPngWriter::WriteHeader(const TPngWriteSetup& setup) {
  Check(PngWriteHeader(png_, info_, &setup));
}

void TPngWriter::WriteRow(uint8_t* row) { Check(PngWriteRow(png_, row)); }

void TPngWriter::WriteEnd() { Check(PngWriteEnd(png_, info_)); }

}  // namespace qv
