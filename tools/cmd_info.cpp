#include <cstdio>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/tiff_format.h"
#include "tools/commands.h"

namespace qvtool {

int RunInfo(const Args& args) {
  args.Allow({"--index"});
  if (args.positional.size() != 1) throw UsageError("info takes one FILE");
  const std::string& file = args.At(0);
  int index = args.IntOption("--index", 0, 0, 1 << 30);
  // Walk every TIFF page so that ImageCount is the page count and --index reaches them all.
  qv::TIFFReadAllPages = true;
  // Unlike GetFileInfo, say why a file cannot be described.
  qv::TFileStream stream(file, qv::TFileMode::OpenRead);
  qv::TFileFormatReader* reader = qv::FindReader(stream, qv::ExtractExtension(file));
  if (!reader) throw qv::EPGUnknownFileFormat(qv::GetMessage(6));
  qv::TImageInfo info;
  reader->GetInfo(stream, index, info);
  std::printf("FormatName: %s\n", reader->FormatName.c_str());
  std::printf("SubFormat: %s\n", info.SubFormat.c_str());
  std::printf("Width: %d\n", info.Width);
  std::printf("Height: %d\n", info.Height);
  std::printf("BitCount: %d\n", info.BitCount);
  std::printf("Colors: %s\n", info.Colors.c_str());
  std::printf("Details: %s\n", info.Details.c_str());
  std::printf("ImageCount: %d\n", info.ImageCount);
  return 0;
}

}  // namespace qvtool
