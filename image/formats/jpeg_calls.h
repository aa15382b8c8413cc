// Guarded calls into libjpeg. libjpeg reports errors by a callback that must not return, so
// every call that can fail goes through one of these C-style functions: each sets a jump
// point, makes the call and reports failure as `false` with the text kept in the error
// manager. No C++ object lives in any frame a longjmp crosses; the caller turns a `false`
// into the format's exception after the function has returned.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace qv {

class TStream;

// Plain data only: a longjmp out of a callback must find nothing that needs destroying.
struct TJpegErrorManager {
  jpeg_error_mgr pub;  // first member: the library only sees this part
  jmp_buf jump;
  char message[512];   // text of the error that ended the last failed call
  bool versionMismatch;
  char warning[JMSG_LENGTH_MAX];  // first warning since the caller last looked
  bool warningPending;
  bool warningsAreErrors;  // the warning action raises: a warning ends the call at once
  int scanLimit;  // a progressive file with more scans than this is refused
};

struct TJpegSource {
  jpeg_source_mgr pub;
  TStream* stream;
  JOCTET* buffer;
  size_t bufferSize;
  bool startOfFile;
};

struct TJpegDestination {
  jpeg_destination_mgr pub;
  TStream* stream;
  JOCTET* buffer;
  size_t bufferSize;
};

struct TJpegProgress {
  jpeg_progress_mgr pub;
};

// Installs the library's standard error manager with our exit, message and warning hooks.
void JpegInitErrorManager(TJpegErrorManager* err);
// Reads through `stream`; the buffer stays owned by the caller.
void JpegUseStreamSource(j_decompress_ptr cinfo, TJpegSource* source, TStream* stream,
                         JOCTET* buffer, size_t size);
// Hands back the bytes read ahead so the stream stands right after the data the library used.
void JpegReturnUnreadBytes(TJpegSource* source);
void JpegUseStreamDestination(j_compress_ptr cinfo, TJpegDestination* destination,
                              TStream* stream, JOCTET* buffer, size_t size);
// Refuses progressive files with more scans than err->scanLimit.
void JpegUseScanLimit(j_decompress_ptr cinfo, TJpegProgress* progress);

bool JpegCreateDecompress(j_decompress_ptr cinfo);
bool JpegSaveMarkers(j_decompress_ptr cinfo, int marker, unsigned int lengthLimit);
bool JpegReadHeader(j_decompress_ptr cinfo);
bool JpegCalcOutputDimensions(j_decompress_ptr cinfo);
bool JpegStartDecompress(j_decompress_ptr cinfo);
bool JpegReadScanline(j_decompress_ptr cinfo, JSAMPROW row);
bool JpegFinishDecompress(j_decompress_ptr cinfo);

struct TJpegCompressSettings {
  int quality;
  bool progressive;
  J_DCT_METHOD dctMethod;
};
bool JpegCreateCompress(j_compress_ptr cinfo);
// Defaults, scan script, quality with baseline tables, DCT method, then the start of the file.
bool JpegStartCompress(j_compress_ptr cinfo, const TJpegCompressSettings* settings);
bool JpegWriteScanline(j_compress_ptr cinfo, JSAMPROW row);
bool JpegFinishCompress(j_compress_ptr cinfo);

}  // namespace qv
