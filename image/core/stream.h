// The byte streams that readers and writers take: files, growable memory and read-only views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

class EStreamError : public std::runtime_error {
 public:
  explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

enum class TSeekOrigin { Begin, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes and returns how many were read; short only at the end.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes count bytes or raises EStreamError.
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::Begin); }
  int64_t Remaining() { return Size() - Position(); }
  // Raises EStreamError when fewer than count bytes are left.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count) { Write(buffer, count); }
};

enum class TFileMode { OpenRead, Create };

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  // Takes ownership of an open descriptor (a temporary file made with mkstemp).
  TFileStream(int fd, const std::string& name) : fd_(fd), name_(name) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  // Flushes to disk and closes; raises when the data could not be stored.
  void Close();

 private:
  int fd_ = -1;
  std::string name_;
};

// Grows geometrically; large buffers get huge pages, so a writer that fills tens of megabytes
// pays about one copy of its bytes and not a page fault per 4 KB.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  // Makes room for `size` bytes in all: a writer of known output then grows the buffer once.
  void Reserve(size_t size);

  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t>& Data() { return data_; }

 private:
  void MoveTo(size_t capacity);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// A read-only stream over memory the caller keeps alive (clipboard blocks, fuzz inputs).
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Bounded little/big-endian reader over bytes already in memory. Reads past the end
// return 0 and set Truncated(), so codec code does no raw pointer arithmetic on input.
class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit TByteReader(const std::vector<uint8_t>& v) : TByteReader(v.data(), v.size()) {}
  // The reader keeps a pointer: a temporary vector would dangle.
  explicit TByteReader(std::vector<uint8_t>&&) = delete;

  uint8_t U8();
  uint16_t U16LE();
  uint32_t U32LE();
  uint16_t U16BE();
  uint32_t U32BE();
  int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
  void Skip(size_t n);
  void Seek(size_t pos);
  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool Truncated() const { return truncated_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool truncated_ = false;
};

// Little-endian field writers for building headers in memory.
void PutU16LE(std::vector<uint8_t>& out, uint16_t v);
void PutU32LE(std::vector<uint8_t>& out, uint32_t v);

// Writes a file so that on disk it is either the old one or the whole new one: `write` fills a
// hidden temporary file in the target's folder, which is renamed over the target once `write`
// returned and the stream closed cleanly. A link is followed (it keeps naming the replaced
// file); an existing file keeps its permissions. Whatever `write` raises, and EStreamError,
// go to the caller, and the temporary file never stays behind.
void WriteFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write);

}  // namespace qv
