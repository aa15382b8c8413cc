#include "viewer/document/atomic_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"

namespace qv {

namespace {

// A link is followed, so replacing it updates the file it names and keeps the link.
std::string ResolveTarget(const std::string& fileName) {
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (!real) return fileName;
  std::string result(real);
  std::free(real);
  return result;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t ModeFor(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void SaveGraphicAtomically(TPixelGraphic& graphic, const std::string& fileName,
                           const std::function<bool()>& canceled, const std::string& extension) {
  const std::string target = ResolveTarget(fileName);
  // Hidden, in the same folder: the rename stays on one file system and so is atomic.
  std::string pattern = FolderOf(target) + "/." + BaseOf(target) + ".qvsave-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EStreamError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
  const std::string temp(name.data());
  ::fchmod(fd, ModeFor(target));
  try {
    TFileStream stream(fd, temp);
    graphic.SaveToStreamAs(stream, extension.empty() ? ExtractExtension(target) : extension);
    stream.Close();
    // A writer that was stopped half-way may return normally: its file never replaces ours.
    if (canceled && canceled()) throw ESaveCanceled();
    if (::rename(temp.c_str(), target.c_str()) != 0)
      throw EStreamError("Cannot replace \"" + fileName + "\": " + std::strerror(errno));
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace qv
