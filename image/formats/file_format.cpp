/*
 * Keeps the library-wide reader and writer lists, each sorted by lower-case extension, and the
 * searches over them. Either list's first read runs the message-table check and the built-in
 * registrations once. FindReader probes a stream's first 17 bytes against readers that have a
 * signature and only then falls back to the extension, for formats without one. GetFileInfo chains
 * stat, opening, FindReader and the reader's GetInfo, and turns any exception into false.
 */
#include "image/formats/file_format.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/format_registry.h"

namespace qv {

// ---- base classes ----

bool TFileFormatReader::CheckHeader(const THeader&) { return false; }
void TFileFormatReader::Read(TStream&, TPixelGraphic&, int) {}
// Resets info to the defaults; readers call this first and then fill in what they know.
void TFileFormatReader::GetInfo(TStream&, int, TImageInfo& info) { info = TImageInfo{}; }

// The base writes only when MultiImage is set, through BeginWrite, WriteImage and EndWrite; a
// writer without MultiImage that keeps this Write writes nothing.
void TFileFormatWriter::Write(TStream& stream, TPixelGraphic& graphic) {
  if (!MultiImage) return;
  BeginWrite(stream);
  WriteImage(stream, graphic);
  EndWrite(stream);
}
void TFileFormatWriter::BeginWrite(TStream&) {}
void TFileFormatWriter::WriteImage(TStream&, TPixelGraphic&) {}
void TFileFormatWriter::EndWrite(TStream&) {}

// ---- the lists ----

std::string LowerCase(std::string s) {
  // Only ASCII letters change; other bytes, including UTF-8 sequences, pass through.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ExtractExtension(const std::string& fileName) {
  auto slash = fileName.find_last_of('/');
  auto dot = fileName.find_last_of('.');
  // Only '/' counts as a separator: "dir.v2/file" gives "" and "a/b.PNG" gives "png"; "name."
  // gives "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}

namespace {

struct Lists {
  std::vector<std::unique_ptr<TFileFormatReader>> readers;
  std::vector<std::unique_ptr<TFileFormatWriter>> writers;
};

Lists& Storage() {
  // A function-local static, so the lists exist on first use whatever the order of static
  // initialisation.
  static Lists lists;
  return lists;
}

// Starting the library: the message table is checked, then every format registers.
void EnsureLibraryStarted() {
  static std::once_flag once;
  // Concurrent first callers wait here. Registration goes through Storage, not ReaderList, so it
  // does not re-enter this call_once.
  std::call_once(once, [] {
    CheckMessageTableOrder(PGLangStrEntries, kMessageCount);
    RegisterBuiltInFormats();
  });
}

template <class T>
void InsertSorted(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item) {
  // Lowered before the search so the sort order and lookups agree with StripDot and
  // ExtractExtension.
  item->Extension = LowerCase(item->Extension);
  // upper_bound keeps registration order among equal extensions.
  auto at = std::upper_bound(list.begin(), list.end(), item->Extension,
                             [](const std::string& ext, const std::unique_ptr<T>& e) {
                               return ext < e->Extension;
                             });
  list.insert(at, std::move(item));
}

std::string StripDot(const std::string& extension) {
  // ".GIF" and "gif" both give "gif"; "" stays "".
  return LowerCase(!extension.empty() && extension[0] == '.' ? extension.substr(1) : extension);
}

}  // namespace

const std::vector<std::unique_ptr<TFileFormatReader>>& ReaderList() {
  EnsureLibraryStarted();
  return Storage().readers;
}

const std::vector<std::unique_ptr<TFileFormatWriter>>& WriterList() {
  EnsureLibraryStarted();
  return Storage().writers;
}

void RegisterReader(std::unique_ptr<TFileFormatReader> reader) {
  InsertSorted(Storage().readers, std::move(reader));
}

void RegisterWriter(std::unique_ptr<TFileFormatWriter> writer) {
  InsertSorted(Storage().writers, std::move(writer));
}

// ---- searching ----

TFileFormatReader* FindReader(TStream& stream, const std::string& extension) {
  try {
    std::string ext = StripDot(extension);
    // Zero-filled first, so a stream shorter than 17 bytes leaves zeros after its end.
    THeader header{};
    int64_t pos = stream.Position();
    try {
      stream.Read(header.data(), header.size());
    } catch (...) {
      stream.SetPosition(pos);
      throw;
    }
    // The position is put back on success and on failure alike, so the chosen reader starts at the
    // same byte.
    stream.SetPosition(pos);
    // Signature readers win over any extension, in list order, so for two accepting readers the
    // one with the smaller extension is chosen.
    for (const auto& r : ReaderList())
      if (r->HasSignature && r->CheckHeader(header)) return r.get();
    // A file whose format has a signature is never chosen by its name alone.
    if (!ext.empty())
      for (const auto& r : ReaderList())
        if (!r->HasSignature && r->Extension == ext) return r.get();
  } catch (...) {
    // Any failure while probing means "no reader".
  }
  return nullptr;
}

TFileFormatWriter* FindWriter(const std::string& extension) {
  std::string ext = StripDot(extension);
  for (const auto& w : WriterList())
    if (w->Extension == ext) return w.get();
  return nullptr;
}

bool GetFileInfo(const std::string& fileName, int index, TFileInfo& out) {
  try {
    auto slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name ending in '/' has no file part.
    if (base.empty()) return false;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    TFileStream stream(fileName, TFileMode::OpenRead);
    TFileFormatReader* reader = FindReader(stream, ExtractExtension(fileName));
    if (!reader) return false;
    out.FormatName = reader->FormatName;
    int64_t pos = stream.Position();
    out.Info = TImageInfo{};
    reader->GetInfo(stream, index, out.Info);
    // GetInfo may read anywhere; the position is restored for the caller.
    stream.SetPosition(pos);
    return true;
  } catch (...) {
    return false;
  }
}

// ---- colour resolutions ----

TColorResolution CurrentColorResolution(TPixelGraphic& graphic) {
  // Identified first so PaletteIdent reflects the pixels' current colours.
  graphic.IdentifyPalette();
  TPaletteIdent id = graphic.PaletteIdent();
  switch (graphic.BitCountNum()) {
    case 0: return id == pBlackWhite ? crBlackWhite : cr2Colors;
    case 1: return id == pSys16 ? cr16SysColors : id == pGray16 ? cr16Grays : cr16Colors;
    case 2: return id == pGray256 ? cr256Grays : cr256Colors;
    default: return crTrueColor;
  }
}

// Resolution r uses message 8 + r, so resolution 0 reads message 8.
std::string ColorResolutionText(TColorResolution r) { return GetMessage(8 + static_cast<int>(r)); }

bool FallbackResolution(TColorResolution current, TColorResolutions accepted,
                        TColorResolution& target) {
  // Row `current` starts with current itself, so a writer that accepts the current resolution
  // keeps it; each row holds all eight values, so false comes only when no bit from 0 to 7 is set.
  // current indexes a row and must be below 8.
  static const uint8_t kOrder[8][8] = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {1, 4, 6, 7, 3, 0, 2, 5}, {2, 4, 5, 6, 7, 3, 0, 1},
      {3, 4, 6, 7, 2, 5, 0, 1}, {4, 6, 7, 3, 2, 5, 0, 1}, {5, 6, 7, 2, 4, 3, 0, 1},
      {6, 7, 4, 3, 5, 2, 0, 1}, {7, 6, 4, 3, 5, 2, 0, 1}};
  for (uint8_t r : kOrder[current]) {
    // Bit r of accepted stands for resolution r. Example: current 1 with only bit 6 set walks 1,
    // 4, 6 and returns 6.
    if (accepted & (1u << r)) {
      target = static_cast<TColorResolution>(r);
      return true;
    }
  }
  return false;
}

}  // namespace qv
