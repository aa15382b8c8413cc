// Which codec holds the pictures of a HEIF file. libheif does not say, so the item types are
// read from the file's 'meta' box (its 'pitm' and 'iinf' boxes) with a bounded reader.
#pragma once

#include <libheif/heif.h>

#include <string>

namespace qv {

class TStream;

struct THeifCoding {
  std::string ItemType;  // four characters ("hvc1", "av01", ...), empty when unknown
  std::string Codec;     // the codec's common name ("HEVC", "AV1", ...), empty when unknown
  heif_compression_format Format = heif_compression_undefined;
};

// True when the pictures are coded with a codec this libheif has no decoder for.
bool MissingDecoder(const THeifCoding& coding);

// The coding of the primary image, or of the first coded item when the primary one is
// derived from others (a grid, an overlay, an identity). Never raises: any damage or
// absence gives an empty result. Leaves the stream at its position.
THeifCoding PrimaryCoding(TStream& stream);

}  // namespace qv
