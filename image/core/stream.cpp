/*
 * Byte streams over POSIX file descriptors and over memory, a byte reader that never throws,
 * little-endian writers, and atomic file replacement. File reads and writes loop over partial
 * transfers and retry interrupted calls; Read returns a short count only at end of data, which
 * ReadBuffer turns into an error. Memory streams may seek past the end, and a later write
 * zero-fills the gap. WriteFileAtomically writes a hidden temporary file beside the target, syncs
 * it on Close and renames it over the target.
 */
#include "image/core/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/core/pixel_buffer.h"

namespace qv {

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : name_(fileName) {
  // Writing creates or empties the file; 0666 is reduced by the umask, and O_CLOEXEC keeps the
  // descriptor out of programs started with exec.
  int flags = mode == TFileMode::OpenRead ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
  if (fd_ < 0)
    throw EStreamError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  if (mode == TFileMode::OpenRead) {
    struct stat st {};
    // Opening a folder read-only succeeds on POSIX, so it is refused here; the descriptor is
    // closed first because a throwing constructor runs no destructor.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      throw EStreamError("Cannot open file \"" + fileName + "\": is a folder");
    }
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EStreamError("Read error on \"" + name_ + "\": " + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void TFileStream::Write(const void* buffer, size_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EStreamError("Write error on \"" + name_ + "\": " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::Begin ? SEEK_SET
               : origin == TSeekOrigin::Current ? SEEK_CUR
                                                : SEEK_END;
  off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) throw EStreamError("Seek error on \"" + name_ + "\"");
  return r;
}

int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw EStreamError("Cannot get size of \"" + name_ + "\"");
  return st.st_size;
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // fd_ is cleared first so the destructor never closes twice; EINVAL means the descriptor cannot
  // be synced and counts as success, and close runs even when fsync failed.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ok = (::close(fd) == 0) && ok;
  if (!ok) throw EStreamError("Write error on \"" + name_ + "\": " + std::strerror(errno));
}

// ---- TMemoryStream ----

size_t TMemoryStream::Read(void* buffer, size_t count) {
  size_t n = pos_ < data_.size() ? std::min(count, data_.size() - pos_) : 0;
  if (n) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

// New storage is advised before anything touches it, then the old bytes are copied over.
void TMemoryStream::MoveTo(size_t capacity) {
  std::vector<uint8_t> fresh;
  fresh.reserve(capacity);
  AdviseHugePages(fresh.data(), capacity);
  // The copy fits the reserved capacity, so the advised storage is kept rather than reallocated.
  fresh.insert(fresh.end(), data_.begin(), data_.end());
  data_.swap(fresh);
}

void TMemoryStream::Reserve(size_t size) {
  if (size > data_.capacity()) MoveTo(size);
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  auto* p = static_cast<const uint8_t*>(buffer);
  if (count > SIZE_MAX - pos_) throw EStreamError("Stream too large");
  size_t end = pos_ + count;
  // Capacity at least doubles: capacity 1000 and a write ending at 1200 move to 2000.
  if (end > data_.capacity()) MoveTo(std::max(end, data_.capacity() * 2));
  if (pos_ > data_.size()) data_.resize(pos_);  // a seek past the end leaves a zero gap
  // Size 10, position 8, count 5 overwrites 2 bytes and appends 3, leaving size 13.
  size_t overwrite = std::min(count, data_.size() - pos_);
  if (overwrite) std::memcpy(data_.data() + pos_, p, overwrite);  // data() may be null
  // Appending with insert copies once, where resize would zero-fill first.
  data_.insert(data_.end(), p + overwrite, p + count);
  pos_ += count;
}

namespace {
int64_t NewPosition(int64_t offset, TSeekOrigin origin, size_t pos, size_t size) {
  int64_t base = origin == TSeekOrigin::Begin     ? 0
                 : origin == TSeekOrigin::Current ? static_cast<int64_t>(pos)
                                                  : static_cast<int64_t>(size);
  int64_t p = base + offset;
  // Positions past the end are allowed; only negative ones throw.
  if (p < 0) throw EStreamError("Seek before the start of a stream");
  return p;
}
}  // namespace

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = static_cast<size_t>(NewPosition(offset, origin, pos_, data_.size()));
  return static_cast<int64_t>(pos_);
}

// ---- TReadOnlyMemoryStream ----

size_t TReadOnlyMemoryStream::Read(void* buffer, size_t count) {
  size_t n = pos_ < size_ ? std::min(count, size_ - pos_) : 0;
  if (n) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return n;
}

void TReadOnlyMemoryStream::Write(const void*, size_t) {
  throw EStreamError("Stream is read-only");
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = static_cast<size_t>(NewPosition(offset, origin, pos_, size_));
  return static_cast<int64_t>(pos_);
}

// ---- TByteReader ----

uint8_t TByteReader::U8() {
  // Past the end, 0 is returned and truncated_ set; nothing here clears it, so a caller can read a
  // whole header and check once.
  if (pos_ >= size_) {
    truncated_ = true;
    return 0;
  }
  return data_[pos_++];
}

uint16_t TByteReader::U16LE() {
  // The low byte is read in its own statement because the order of the operands of | is
  // unspecified; bytes 34 12 give 0x1234.
  uint16_t a = U8();
  return static_cast<uint16_t>(a | (U8() << 8));
}

uint32_t TByteReader::U32LE() {
  uint32_t a = U16LE();
  return a | (static_cast<uint32_t>(U16LE()) << 16);
}

uint16_t TByteReader::U16BE() {
  // The first byte is the high one: bytes 12 34 give 0x1234.
  uint16_t a = U8();
  return static_cast<uint16_t>((a << 8) | U8());
}

uint32_t TByteReader::U32BE() {
  uint32_t a = U16BE();
  return (a << 16) | U16BE();
}

void TByteReader::Skip(size_t n) {
  if (n > Remaining()) {
    truncated_ = true;
    pos_ = size_;
  } else {
    pos_ += n;
  }
}

void TByteReader::Seek(size_t pos) {
  if (pos > size_) {
    truncated_ = true;
    pos_ = size_;
  } else {
    pos_ = pos;
  }
}

void PutU16LE(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32LE(std::vector<uint8_t>& out, uint32_t v) {
  PutU16LE(out, static_cast<uint16_t>(v));
  PutU16LE(out, static_cast<uint16_t>(v >> 16));
}

namespace {

// A link is followed, so replacing it updates the file it names and keeps the link.
std::string ResolveTarget(const std::string& fileName) {
  // realpath fails for a name that does not exist yet, which is then used as given.
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (!real) return fileName;
  std::string result(real);
  std::free(real);
  return result;
}

mode_t ModeFor(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can only be read by setting it, so it is restored at once; the result matches a
  // plain open with 0666.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write) {
  const std::string target = ResolveTarget(fileName);
  // Hidden, in the same folder: the rename stays on one file system and so is atomic, and no
  // file list shows the half-written file.
  const size_t slash = target.rfind('/');
  // A root-level name keeps its slash: /a.png gives folder / and base a.png; a bare pic.png uses
  // folder .
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, std::max<size_t>(slash, 1));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + "/." + base + ".qvsave-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp fills in XXXXXX in place, hence the writable copy, and creates the file exclusively
  // with mode 0600.
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EStreamError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
  const std::string temp(name.data());
  ::fchmod(fd, ModeFor(target));
  try {
    TFileStream stream(fd, temp);
    write(stream);
    // Close syncs the data to disk and reports errors before the rename, so a failed write never
    // replaces the target.
    stream.Close();
    if (::rename(temp.c_str(), target.c_str()) != 0)
      throw EStreamError("Cannot replace \"" + fileName + "\": " + std::strerror(errno));
  } catch (...) {
    ::unlink(temp.c_str());
    // Any failure removes the temporary file and leaves the target as it was.
    throw;
  }
}

}  // namespace qv
