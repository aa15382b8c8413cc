// One libheif context reading a HEIF file (HEIC, AVIF) from a TStream, with its primary image
// handle; every libheif error becomes the library's "HEIF: " exception.
#pragma once

#include <libheif/heif.h>

#include <exception>
#include <string>
#include <vector>

#include "image/formats/heif_items.h"

namespace qv {

class TStream;

[[noreturn]] void HeifFail(const std::string& text);
// The codec of the file's pictures has no decoder here: the message names it.
[[noreturn]] void HeifFailCodec(const THeifCoding& coding);
// Raises for anything but heif_error_Ok, with libheif's text; a missing decoder names the
// codec it would have needed.
void HeifCheck(const heif_error& error, const THeifCoding& coding = {});

// What a session reads: only what describing the pictures needs (through the stream, as
// libheif asks for it), or the whole file into memory first, for decoding (libheif may then
// read tiles from several threads at once).
enum class THeifInput { Container, WholeFile };

class THeifSession {
 public:
  // Parses the container (boxes and item properties) without decoding any picture.
  THeifSession(TStream& stream, THeifInput input);
  ~THeifSession();
  THeifSession(const THeifSession&) = delete;
  THeifSession& operator=(const THeifSession&) = delete;

  heif_context* Context() const { return context_; }
  const heif_image_handle* Primary() const { return primary_; }
  const THeifCoding& Coding() const { return coding_; }
  // HeifCheck for calls that may read through the session's stream.
  void Check(const heif_error& error);

 private:
  static int64_t Position(void* self);
  static int ReadBytes(void* data, size_t size, void* self);
  static int SeekTo(int64_t position, void* self);
  static heif_reader_grow_status WaitForSize(int64_t size, void* self);
  // Runs a stream call from libheif's reader; a raised error is kept for later.
  template <class Fn>
  int Guard(Fn fn);

  TStream& stream_;
  int64_t start_ = 0;
  int64_t size_ = 0;
  std::exception_ptr failure_;
  std::vector<uint8_t> file_;  // the whole file, for THeifInput::WholeFile
  THeifCoding coding_;
  heif_context* context_ = nullptr;
  heif_image_handle* primary_ = nullptr;
};

}  // namespace qv
