// HEIF files made in the tests with libheif's own encoders (x265 for HEIC, libaom for AVIF,
// as Debian's libheif carries them): any bit depth, with alpha, lossless, and with the
// rotation and mirroring boxes that heif-enc cannot write; libheif's own decode as RGBA for
// reference; and the error texts the reader gives.
#pragma once

#include <libheif/heif.h>

#include <exception>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/heif_format.h"
#include "webp_heif_fixtures.h"

namespace qvtest {

// Settings for EncodeWithLibheif; the defaults give lossy HEVC at quality 90, unturned and without
// EXIF.
struct THeifEncoding {
  heif_compression_format format = heif_compression_HEVC;
  // Passed to heif_encoder_set_lossy_quality on every call, even when lossless is set.
  int quality = 90;
  bool lossless = false;         // AVIF only: also RGB samples, no chroma subsampling
  const char* chroma = nullptr;  // "420", "422", "444"; the encoder's default when null
  // Written into the encoding options, so libheif stores the rotation and mirroring boxes for it.
  heif_orientation orientation = heif_orientation_normal;
  std::vector<uint8_t> exif;  // an EXIF block (TIFF structure with its 4-byte offset)
};

inline bool HaveHeifEncoder(heif_compression_format format) {
  // A decoder is needed too, because the tests decode their own files with libheif for reference.
  return heif_have_encoder_for_format(format) && heif_have_decoder_for_format(format);
}

// Encodes a grey, RGB or RGBA picture of maxval 255 (8 bits) or 2^bits - 1 (grey: 8 bits).
inline std::vector<uint8_t> EncodeWithLibheif(const TRGBAPicture& p, const THeifEncoding& e) {
  // Finds the smallest depth whose top value reaches maxval: 255 gives 8, 1023 gives 10, 4095
  // gives 12, and 65535 gives 16.
  int bits = 8;
  while ((1 << bits) - 1 < p.maxval) ++bits;
  const bool alpha = p.channels == 4, deep = bits > 8, grey = p.channels == 1;
  // Deep samples use big-endian 16-bit interleaved layouts, matching the byte order the loop below
  // writes.
  const heif_chroma chroma =
      grey   ? heif_chroma_monochrome
      : deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  // A grey picture fills the single Y plane; colour pictures use one interleaved plane.
  const heif_channel channel = grey ? heif_channel_Y : heif_channel_interleaved;
  heif_image* img = nullptr;
  heif_error err = heif_image_create(
      p.width, p.height, grey ? heif_colorspace_monochrome : heif_colorspace_RGB, chroma, &img);
  EXPECT_EQ(err.code, heif_error_Ok) << err.message;
  err = heif_image_add_plane(img, channel, p.width, p.height, bits);
  EXPECT_EQ(err.code, heif_error_Ok) << err.message;
  int stride = 0;
  // Rows are addressed through the stride libheif returns, which may be wider than a row of
  // samples.
  uint8_t* plane = heif_image_get_plane(img, channel, &stride);
  for (int y = 0; y < p.height; ++y)
    for (int i = 0; i < p.width * p.channels; ++i) {
      uint16_t v = p.samples[static_cast<size_t>(y) * p.width * p.channels + i];
      if (deep) {
        // Deep samples are written high byte first: 1023 becomes 0x03, then 0xFF.
        plane[y * stride + 2 * i] = static_cast<uint8_t>(v >> 8);
        plane[y * stride + 2 * i + 1] = static_cast<uint8_t>(v);
      } else {
        plane[y * stride + i] = static_cast<uint8_t>(v);
      }
    }
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  err = heif_context_get_encoder_for_format(ctx, e.format, &encoder);
  EXPECT_EQ(err.code, heif_error_Ok) << err.message;
  heif_encoder_set_lossy_quality(encoder, e.quality);
  heif_encoder_set_lossless(encoder, e.lossless);
  // Without a chroma setting, the encoder keeps its default subsampling.
  if (e.chroma) heif_encoder_set_parameter_string(encoder, "chroma", e.chroma);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = e.orientation;
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  // For lossless coding, the identity (GBR) matrix and full range keep the RGB samples out of a
  // YCbCr conversion that would round them.
  if (e.lossless) {
    nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
    nclx->full_range_flag = 1;
    options->output_nclx_profile = nclx;
  }
  heif_image_handle* handle = nullptr;
  err = heif_context_encode_image(ctx, img, encoder, options, &handle);
  EXPECT_EQ(err.code, heif_error_Ok) << err.message;
  // EXIF is attached to the encoded image's handle, so it needs a successful encode.
  if (!e.exif.empty() && handle)
    heif_context_add_exif_metadata(ctx, handle, e.exif.data(), static_cast<int>(e.exif.size()));
  std::vector<uint8_t> file;
  // Version 1 writer: the capture-free lambda converts to the function pointer libheif calls, and
  // it appends each chunk to the vector passed as &file below.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                       auto* f = static_cast<std::vector<uint8_t>*>(out);
                       f->insert(f->end(), static_cast<const uint8_t*>(data),
                                 static_cast<const uint8_t*>(data) + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  err = heif_context_write(ctx, &writer, &file);
  EXPECT_EQ(err.code, heif_error_Ok) << err.message;
  // Everything is released whether or not a step failed, since failures were only recorded by
  // EXPECT_EQ.
  heif_nclx_color_profile_free(nclx);
  heif_encoding_options_free(options);
  if (handle) heif_image_handle_release(handle);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  heif_image_release(img);
  return file;
}

// libheif's own decode of the primary image as RGB or RGBA of the file's depth, shown as
// the file says or as stored.
inline TRGBAPicture DecodeWithLibheif(const std::vector<uint8_t>& file, bool asStored = false) {
  // Stays empty, with default fields and no samples, when the file cannot be read or decoded,
  // which makes the callers' comparisons fail.
  TRGBAPicture p;
  heif_context* ctx = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* img = nullptr;
  // Reads straight from the vector without copying; the context is freed before returning, while
  // `file` is still alive.
  if (heif_context_read_from_memory_without_copy(ctx, file.data(), file.size(), nullptr).code ==
          heif_error_Ok &&
      heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    // Depth is judged by the luma bits, so a file deeper than 8 bits is decoded to 16-bit
    // big-endian samples.
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_decoding_options* options = heif_decoding_options_alloc();
    // With asStored set, libheif ignores the rotation and mirroring boxes and returns the samples
    // as coded.
    options->ignore_transformations = asStored;
    const heif_error err = heif_decode_image(handle, &img, heif_colorspace_RGB, chroma, options);
    heif_decoding_options_free(options);
    if (err.code == heif_error_Ok) {
      int stride = 0;
      const uint8_t* plane = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
      p.width = heif_image_get_width(img, heif_channel_interleaved);
      p.height = heif_image_get_height(img, heif_channel_interleaved);
      p.channels = alpha ? 4 : 3;
      // The maxval follows the decoded range: 10 bits gives 1023.
      p.maxval = (1 << heif_image_get_bits_per_pixel_range(img, heif_channel_interleaved)) - 1;
      for (int y = 0; y < p.height; ++y)
        for (int i = 0; i < p.width * p.channels; ++i)
          p.samples.push_back(deep ? static_cast<uint16_t>(plane[y * stride + 2 * i] << 8 |
                                                           plane[y * stride + 2 * i + 1])
                                   : plane[y * stride + i]);
    }
  }
  if (img) heif_image_release(img);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(ctx);
  return p;
}

// An EXIF block as HEIF files carry it: a 4-byte offset to the TIFF header, then a TIFF
// structure whose first directory holds the orientation.
inline std::vector<uint8_t> ExifBlock(int orientation) {
  return {0,
          0,
          0,
          0,
          'I',
          'I',
          42,
          0,
          8,
          0,
          0,
          0,
          1,
          0,
          0x12,
          0x01,
          3,
          0,
          1,
          0,
          0,
          0,
          static_cast<uint8_t>(orientation),
          0,
          0,
          0,
          0,
          0,
          0,
          0};
}

// Runs fn and returns the reader's error text, "other exception: " plus the text of any other
// standard exception, or an empty string when nothing is thrown.
template <class Fn>
std::string HeifErrorText(Fn fn) {
  try {
    fn();
  } catch (const qv::EPGHEIFFileFormatReader& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "";
}

// Each call builds a fresh stream, graphic and reader, so no state carries over between checks.
inline std::string HeifReadError(const std::vector<uint8_t>& file, int index = 0) {
  return HeifErrorText([&] {
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TPixelGraphic g;
    qv::THEIFFileFormatReader().Read(s, g, index);
  });
}

inline std::string HeifInfoError(const std::vector<uint8_t>& file, int index = 0) {
  return HeifErrorText([&] {
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TImageInfo info;
    qv::THEIFFileFormatReader().GetInfo(s, index, info);
  });
}

// A HEIF file whose one picture is a JPEG item: libheif 1.15 has no decoder for it.
inline std::vector<uint8_t> JpegCodedHeif(const std::vector<uint8_t>& jpeg, int width, int height) {
  // Builds a plain box: a 4-byte big-endian size that counts the 8-byte header, then the four type
  // characters; a 12-byte payload gives size 20.
  auto box = [](const char* type, const std::vector<uint8_t>& payload) {
    const uint32_t size = static_cast<uint32_t>(payload.size() + 8);
    std::vector<uint8_t> b(size);
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
      b[4 + i] = static_cast<uint8_t>(type[i]);
    }
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
  };
  // Appends x as `bytes` big-endian bytes: be(v, 1, 2) adds 0, then 1.
  auto be = [](std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int s = 8 * (bytes - 1); s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
  };
  // A full box puts a version byte and three zero flag bytes before the payload.
  auto full = [&](const char* type, std::vector<uint8_t> payload, uint8_t version = 0) {
    payload.insert(payload.begin(), {version, 0, 0, 0});
    return box(type, payload);
  };
  auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<uint8_t> ftyp =
      box("ftyp", {'m', 'i', 'f', '1', 0, 0, 0, 0, 'm', 'i', 'f', '1'});
  // The item location must point into mdat, which follows meta, so meta is built once with offset
  // 0 to measure it and again with the real offset.
  auto meta = [&](uint32_t offset) {
    std::vector<uint8_t> hdlr(4, 0), iloc = {0x44, 0x00}, pitm, infe, iinf, ispe, ipma;
    hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
    hdlr.insert(hdlr.end(), 13, 0);
    // Item 1 is the primary picture.
    be(pitm, 1, 2);
    be(iloc, 1, 2), be(iloc, 1, 2), be(iloc, 0, 2), be(iloc, 1, 2);
    // A single extent: the JPEG's absolute offset in the file and its full length.
    be(iloc, offset, 4), be(iloc, static_cast<uint32_t>(jpeg.size()), 4);
    // Item 1, typed "jpeg", with an empty name.
    be(infe, 1, 2), be(infe, 0, 2);
    infe.insert(infe.end(), {'j', 'p', 'e', 'g', 0});
    be(iinf, 1, 2);
    const auto infeBox = full("infe", infe, 2);
    iinf.insert(iinf.end(), infeBox.begin(), infeBox.end());
    // The declared size comes from the width and height arguments, not from the JPEG itself.
    be(ispe, width, 4), be(ispe, height, 4);
    // Associates item 1 with the ispe property, the only one in ipco.
    be(ipma, 1, 4), be(ipma, 1, 2), ipma.push_back(1), ipma.push_back(0x81);
    return full("meta",
                cat({full("hdlr", hdlr), full("pitm", pitm), full("iloc", iloc), full("iinf", iinf),
                     box("iprp", cat({box("ipco", full("ispe", ispe)), full("ipma", ipma)}))}));
  };
  // The JPEG starts after ftyp, meta and the 8-byte mdat header; meta's size does not depend on
  // the offset value, which is always written in 4 bytes.
  const uint32_t offset = static_cast<uint32_t>(ftyp.size() + meta(0).size() + 8);
  return cat({ftyp, meta(offset), box("mdat", jpeg)});
}

}  // namespace qvtest
