// Stream calls for the C codec libraries' callbacks. Each catches everything and reports by its
// result (with the message copied into a C buffer), so no exception ever unwinds through a C
// library's frames, and each has returned before a callback jumps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class TStream;

void CopyText(char* target, size_t size, const char* text) noexcept;
bool ReadNoThrow(TStream* stream, void* buffer, size_t count, size_t* got, char* error,
                 size_t errorSize) noexcept;
bool WriteNoThrow(TStream* stream, const void* buffer, size_t count, char* error,
                  size_t errorSize) noexcept;
// Moves the stream forward by up to `count` bytes, stopping at its end.
bool SkipNoThrow(TStream* stream, int64_t count, char* error, size_t errorSize) noexcept;

}  // namespace qv
