// The common body of the per-reader fuzz targets: the reader's description of the bytes, then
// its pixels under each warning action asked for. Refusals are the expected outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"

namespace qvfuzz {

inline void FuzzReader(qv::TFileFormatReader& reader, const uint8_t* data, size_t size,
                       std::initializer_list<qv::TPGWarningAction> actions = {qv::pgwaIgnore}) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  try {
    qv::TReadOnlyMemoryStream stream(data, size);
    qv::TImageInfo info;
    reader.GetInfo(stream, 0, info);
  } catch (const std::exception&) {
  }
  for (qv::TPGWarningAction action : actions) {
    try {
      qv::TReadOnlyMemoryStream stream(data, size);
      qv::TPixelGraphic g;
      g.ReadWarningAction = action;
      reader.Read(stream, g, 0);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace qvfuzz
