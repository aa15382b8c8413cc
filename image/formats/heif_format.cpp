/*
 * Registers three HEIF readers that are told apart by the major brand in the 'ftyp' box, and
 * implements reading and describing for all of them. Read loads the whole file into a session and
 * passes it to DecodeHeifPrimary with the background colour. GetInfo opens a container-only
 * session and takes size, bit depth, alpha and extra items from libheif's primary image handle. It
 * takes the codec name from the session's own scan of the item boxes.
 */
#include "image/formats/heif_format.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/alpha_compose.h"
#include "image/formats/format_registry.h"
#include "image/formats/heif_decode.h"
#include "image/formats/heif_session.h"

namespace qv {

namespace {

// Colours of `bits` bits per channel, three channels, in millions as the other readers
// write them ("16.7M").
std::string ColorsText(int bits) {
  // A depth libheif could not tell (0 or less) gives "?".
  if (bits <= 0) return "?";
  // Three channels of `bits` bits give 2^(3*bits) colours: 8 bits give 16777216, truncated to
  // tenths of a million as 167, so "16.7M". The shift is capped at 63 so deep samples cannot
  // overflow the 64-bit value.
  const double millions = static_cast<double>(uint64_t{1} << std::min(3 * bits, 63)) / 1e6;
  const uint64_t tenths = static_cast<uint64_t>(millions * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "M";
}

// Lists what the file holds beyond the primary picture, comma-separated in parentheses: three
// top-level images and an Exif block give "(3 images, exif)", and nothing extra gives an empty
// string. Metadata blocks of type "mime" are reported as "xmp".
std::string DetailsText(const heif_image_handle* h, int topLevelImages) {
  std::string names;
  auto add = [&names](bool present, const std::string& name) {
    if (present) names += (names.empty() ? "" : ", ") + name;
  };
  add(topLevelImages > 1, std::to_string(topLevelImages) + " images");
  add(heif_image_handle_get_number_of_thumbnails(h) > 0, "thumbnail");
  add(heif_image_handle_has_depth_image(h) != 0, "depth");
  add(heif_image_handle_get_number_of_metadata_blocks(h, "Exif") > 0, "exif");
  add(heif_image_handle_get_number_of_metadata_blocks(h, "mime") > 0, "xmp");
  return names.empty() ? names : "(" + names + ")";
}

}  // namespace

THEIFFileFormatReader::THEIFFileFormatReader() {
  Extension = "heif";
  FormatName = "High Efficiency Image File Format";
  ClassName = "THEIFFileFormatReader";
  HasSignature = true;
  Brands = {"mif1", "msf1", "mif2"};
}

// The base constructor runs first, so HasSignature stays true and only the extension, names and
// brand list are replaced; the AVIF reader works the same way.
THEICFileFormatReader::THEICFileFormatReader() {
  Extension = "heic";
  FormatName = "High Efficiency Image File Format (HEVC)";
  ClassName = "THEICFileFormatReader";
  Brands = {"heic", "heix", "heim", "heis", "hevc", "hevx"};
}

TAVIFFileFormatReader::TAVIFFileFormatReader() {
  Extension = "avif";
  FormatName = "AV1 Image File Format";
  ClassName = "TAVIFFileFormatReader";
  Brands = {"avif", "avis"};
}

// An 'ftyp' box first, its major brand one of this reader's.
bool THEIFFileFormatReader::CheckHeader(const THeader& header) {
  // Bytes 4 to 7 must be the 'ftyp' box type and bytes 8 to 11 its major brand, so the header must
  // hold at least 12 bytes.
  if (std::memcmp(header.data() + 4, "ftyp", 4) != 0) return false;
  const std::string brand(header.begin() + 8, header.begin() + 12);
  return std::find(Brands.begin(), Brands.end(), brand) != Brands.end();
}

void THEIFFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  // Only the primary image, index 0, can be read.
  if (index != 0) HeifFail(FormatMessage1(7, "Index"));
  // Samples are taken as shown; nothing for the gamma step to correct.
  graphic.Gamma = DisplayGamma;
  const TRGB background = CompositionBackground(graphic);
  // WholeFile reads the entire stream into memory before libheif parses it.
  THeifSession session(stream, THeifInput::WholeFile);
  DecodeHeifPrimary(session, graphic, background);
}

void THEIFFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) HeifFail(FormatMessage1(20, "Index"));
  // Container mode lets libheif pull only the bytes it needs through the stream; no picture is
  // decoded.
  THeifSession session(stream, THeifInput::Container);
  const heif_image_handle* h = session.Primary();
  // libheif gives the size with the file's rotation and cropping applied.
  info.Width = heif_image_handle_get_width(h);
  info.Height = heif_image_handle_get_height(h);
  const int bits = heif_image_handle_get_luma_bits_per_pixel(h);
  const bool alpha = heif_image_handle_has_alpha_channel(h) != 0;
  // Bits per channel times channels: 8-bit with alpha gives 32, 10-bit without alpha gives 30, and
  // an unknown depth gives 0.
  info.BitCount = bits > 0 ? bits * (alpha ? 4 : 3) : 0;
  info.Colors = ColorsText(bits);
  info.SubFormat = session.Coding().Codec;
  // Builds text such as "HEVC, 10 bit, alpha"; the codec name comes from the session's box scan
  // and is empty for an unknown item type.
  if (bits > 0)
    info.SubFormat += (info.SubFormat.empty() ? "" : ", ") + std::to_string(bits) + " bit";
  if (alpha) info.SubFormat += ", alpha";
  info.Details = DetailsText(h, heif_context_get_number_of_top_level_images(session.Context()));
}

// The three brand lists share no entry, so a file's major brand is accepted by only one of these
// readers.
void RegisterHEIFFormats() {
  RegisterReader(std::make_unique<THEIFFileFormatReader>());
  RegisterReader(std::make_unique<THEICFileFormatReader>());
  RegisterReader(std::make_unique<TAVIFFileFormatReader>());
}

}  // namespace qv
