/*
 * Serves the loader's reads from a 64 KiB buffer that is refilled from the stream only once it is
 * used up. bufferStart_ is the stream position of buffer_[0] and pos_/end_ index into the buffer,
 * so the logical position is their sum. Because the stream itself runs ahead by up to a buffer,
 * the destructor seeks it back to that logical position.
 */
#include "image/formats/gif_input.h"

#include <algorithm>
#include <cstring>

#include "image/core/stream.h"

namespace qv {

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

TGIFInput::TGIFInput(TStream& stream) : stream_(stream), buffer_(kBufferSize) {
  // Position and size are taken once here; later growth of the stream is not seen by Size.
  bufferStart_ = stream.Position();
  size_ = stream.Size();
}

TGIFInput::~TGIFInput() {
  try {
    stream_.SetPosition(Position());
  } catch (...) {
    // A stream that cannot seek back keeps its position; nothing more can be done here.
  }
}

bool TGIFInput::Fill() {
  if (pos_ < end_) return true;
  // Moving bufferStart_ past the used bytes before refilling keeps Position continuous across
  // refills.
  bufferStart_ += static_cast<int64_t>(end_);
  pos_ = end_ = 0;
  end_ = stream_.Read(buffer_.data(), buffer_.size());
  return end_ > 0;
}

int TGIFInput::Peek() {
  return Fill() ? buffer_[pos_] : -1;
}

int TGIFInput::Byte() {
  return Fill() ? buffer_[pos_++] : -1;
}

size_t TGIFInput::Read(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n && Fill()) {
    size_t k = std::min(n - done, end_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, k);
    pos_ += k;
    done += k;
  }
  return done;
}

size_t TGIFInput::Skip(size_t n) {
  size_t done = 0;
  while (done < n && Fill()) {
    size_t k = std::min(n - done, end_ - pos_);
    pos_ += k;
    done += k;
  }
  return done;
}

void TGIFInput::SetPosition(int64_t position) {
  // A target inside the buffer, or just past its last byte, only moves pos_; any other target
  // seeks the stream and empties the buffer.
  if (position >= bufferStart_ && position <= bufferStart_ + static_cast<int64_t>(end_)) {
    pos_ = static_cast<size_t>(position - bufferStart_);
    return;
  }
  stream_.SetPosition(position);
  bufferStart_ = position;
  pos_ = end_ = 0;
}

}  // namespace qv
