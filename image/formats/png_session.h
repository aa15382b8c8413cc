// One libpng read or write structure over a TStream, created and destroyed with the object,
// whose calls raise the library's "PNG: " exception and route warnings through the graphic's
// warning action.
#pragma once

#include <memory>
#include <string>

#include "image/core/types.h"
#include "image/formats/png_calls.h"

namespace qv {

class TStream;

[[noreturn]] void PngFail(const std::string& text);
// Applies a warning action to a library warning; caption "PNG Warning" as the boxes show it.
void PngWarning(TPGWarningAction action, const std::string& text);
// The linked libpng and zlib must be the ones the codec was built against.
void PngCheckLibraryVersion();

class TPngReader {
 public:
  TPngReader(TStream& stream, TPGWarningAction warningAction);
  ~TPngReader();
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }
  void ReadInfo();
  void Setup(TPngReadSetup& setup);
  void ReadRow(uint8_t* row);
  void ReadEnd();

 private:
  void Check(bool ok);

  TPngContext context_{};
  std::unique_ptr<uint8_t[]> buffer_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  TPGWarningAction action_;
};

class TPngWriter {
 public:
  TPngWriter(TStream& stream, TPGWarningAction warningAction);
  ~TPngWriter();
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  void WriteHeader(const TPngWriteSetup& setup);
  void WriteRow(uint8_t* row);
  void WriteEnd();

 private:
  void Check(bool ok);

  TPngContext context_{};
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  TPGWarningAction action_;
};

}  // namespace qv
