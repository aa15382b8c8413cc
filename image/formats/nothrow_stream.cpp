/*
 * Thin wrappers that run one stream read, write or seek and turn any exception into a false
 * result, with its message copied into a C buffer the caller supplies.
 */
#include "image/formats/nothrow_stream.h"

#include <cstdio>
#include <exception>

#include "image/core/stream.h"

namespace qv {

void CopyText(char* target, size_t size, const char* text) noexcept {
  // snprintf truncates to size - 1 characters and always terminates when size is at least 1.
  std::snprintf(target, size, "%s", text);
}

bool ReadNoThrow(TStream* stream, void* buffer, size_t count, size_t* got, char* error,
                 size_t errorSize) noexcept {
  try {
    *got = stream->Read(buffer, count);
    return true;
  } catch (const std::exception& e) {
    CopyText(error, errorSize, e.what());
  } catch (...) {
    CopyText(error, errorSize, "Read error");
  }
  return false;
}

bool SkipNoThrow(TStream* stream, int64_t count, char* error, size_t errorSize) noexcept {
  try {
    int64_t remaining = stream->Remaining();
    // The seek is clamped to what is left: count 100 with 40 remaining moves 40, and a negative
    // remaining moves 0.
    stream->Seek(count < remaining ? count : (remaining > 0 ? remaining : 0), TSeekOrigin::Current);
    return true;
  } catch (const std::exception& e) {
    CopyText(error, errorSize, e.what());
  } catch (...) {
    CopyText(error, errorSize, "Seek error");
  }
  return false;
}

bool WriteNoThrow(TStream* stream, const void* buffer, size_t count, char* error,
                  size_t errorSize) noexcept {
  try {
    stream->Write(buffer, count);
    return true;
  } catch (const std::exception& e) {
    CopyText(error, errorSize, e.what());
  } catch (...) {
    CopyText(error, errorSize, "Write error");
  }
  return false;
}

}  // namespace qv
