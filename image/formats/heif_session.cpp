#include "image/formats/heif_session.h"

#include <algorithm>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/heif_format.h"

namespace qv {

namespace {

// libheif registers its codecs when first used; that happens once here, before readers on
// several threads (thumbnails, prefetching) could race to it. It stays registered until exit.
void InitialiseLibheif() {
  static const heif_error once = heif_init(nullptr);
  (void)once;
}

}  // namespace

void HeifFail(const std::string& text) {
  throw EPGHEIFFileFormatReader("HEIF: " + text);
}

void HeifFailCodec(const THeifCoding& coding) {
  const std::string name = !coding.Codec.empty()      ? coding.Codec
                           : !coding.ItemType.empty() ? coding.ItemType
                                                      : "?";
  HeifFail(GetMessage(39) + ": " + name + " (Unsupported codec)");
}

void HeifCheck(const heif_error& error, const THeifCoding& coding) {
  if (error.code == heif_error_Ok) return;
  // libheif either says the codec is unsupported or, for item types it does not know as
  // pictures, that the primary image does not exist: both mean a decoder is missing.
  if ((error.code == heif_error_Unsupported_feature &&
       error.subcode == heif_suberror_Unsupported_codec) ||
      MissingDecoder(coding))
    HeifFailCodec(coding);
  const std::string text = error.message ? error.message : "";
  HeifFail(text.empty() ? FormatMessage1(31, "libheif") : text);
}

template <class Fn>
int THeifSession::Guard(Fn fn) {
  try {
    return fn();
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
    return 1;
  }
}

int64_t THeifSession::Position(void* self) {
  auto* s = static_cast<THeifSession*>(self);
  int64_t position = -1;
  s->Guard([&] {
    position = s->stream_.Position() - s->start_;
    return 0;
  });
  return position;
}

int THeifSession::ReadBytes(void* data, size_t size, void* self) {
  auto* s = static_cast<THeifSession*>(self);
  return s->Guard([&] { return s->stream_.Read(data, size) == size ? 0 : 1; });
}

int THeifSession::SeekTo(int64_t position, void* self) {
  auto* s = static_cast<THeifSession*>(self);
  if (position < 0 || position > s->size_) return 1;
  return s->Guard([&] {
    s->stream_.SetPosition(s->start_ + position);
    return 0;
  });
}

heif_reader_grow_status THeifSession::WaitForSize(int64_t size, void* self) {
  auto* s = static_cast<THeifSession*>(self);
  return size > s->size_ ? heif_reader_grow_status_size_beyond_eof
                         : heif_reader_grow_status_size_reached;
}

THeifSession::THeifSession(TStream& stream, THeifInput input) : stream_(stream) {
  start_ = stream.Position();
  size_ = std::max<int64_t>(stream.Size() - start_, 0);
  coding_ = PrimaryCoding(stream);
  if (input == THeifInput::WholeFile) {
    // A coded file larger than the largest picture allowed is not plausible.
    if (static_cast<uint64_t>(size_) > MaxImageBytes) HeifFail(FormatMessage1(27, "file"));
    file_.resize(static_cast<size_t>(size_));
    if (stream.Read(file_.data(), file_.size()) != file_.size()) HeifFail(GetMessage(32));
  }
  static const heif_reader reader = {1, Position, ReadBytes, SeekTo, WaitForSize};
  InitialiseLibheif();
  context_ = heif_context_alloc();
  if (!context_) HeifFail(FormatMessage1(31, "heif_context_alloc"));
  try {
    Check(input == THeifInput::WholeFile
              ? heif_context_read_from_memory_without_copy(context_, file_.data(), file_.size(),
                                                           nullptr)
              : heif_context_read_from_reader(context_, &reader, this, nullptr));
    Check(heif_context_get_primary_image_handle(context_, &primary_));
  } catch (...) {
    if (primary_) heif_image_handle_release(primary_);
    heif_context_free(context_);
    throw;
  }
}

void THeifSession::Check(const heif_error& error) {
  // A stream that failed under libheif explains its error better than libheif can.
  if (failure_) std::rethrow_exception(failure_);
  HeifCheck(error, coding_);
}

THeifSession::~THeifSession() {
  if (primary_) heif_image_handle_release(primary_);
  heif_context_free(context_);
}

}  // namespace qv
