// The format framework: reader search, loading with gamma, the save steps and their failures,
// safe replacement of existing files, the component stream form and the clipboard block.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/warnings.h"
#include "test_support.h"

using namespace qv;

namespace {

// A reader without signature: found by the extension "tst" only. Its file is one byte, the
// gamma tenths, and gives a 2 x 1 24-bit image.
class TestReader : public TFileFormatReader {
 public:
  // TestReader sets only Extension and FormatName and overrides no CheckHeader. The "tst"
  // extension is therefore the only way the framework can pick this reader.
  TestReader() {
    Extension = "tst";
    FormatName = "Test";
  }
  // The one byte sets Gamma: 22 gives 2.2 and 18 gives 1.8, the two values
  // GammaIsCorrectedOnlyBeyondFivePercent feeds in. Only pixel (0, 0) is given a colour, and the
  // int argument is ignored.
  void Read(TStream& s, TPixelGraphic& g, int) override {
    uint8_t tenths = 0;
    s.Read(&tenths, 1);
    g.SetSize(2, 1, 3);
    g.SetPixel(0, 0, RGB(128, 64, 255));
    g.Gamma = tenths / 10.0;
  }
};

// A writer that takes only black-and-white images, and one that fails half-way.
class BlackWhiteWriter : public TFileFormatWriter {
 public:
  // CanWriteResolutions holds only the crBlackWhite bit. Saving any colour graphic as .tbw must
  // therefore go through the colour-resolution step that
  // DeclinedConversionWritesNothingAndKeepsTheOldFile cancels.
  BlackWhiteWriter() {
    Extension = "tbw";
    FormatName = "Test BW";
    ClassName = "TBlackWhiteWriter";
    CanWriteResolutions = ResolutionBit(crBlackWhite);
  }
  void Write(TStream& s, TPixelGraphic&) override { s.Write("bw", 2); }
};

// The mask 255 accepts the 24-bit graphics the tests save: SaveToFile reaches Write and fails with
// EStreamError rather than EPGCannotWriteColorRes.
class FailingWriter : public TFileFormatWriter {
 public:
  FailingWriter() {
    Extension = "tfail";
    FormatName = "Failing";
    CanWriteResolutions = 255;
  }
  // Seven bytes reach the stream before the throw, so a failed save has something half-written to
  // discard.
  void Write(TStream& s, TPixelGraphic&) override {
    s.Write("partial", 7);
    throw EStreamError("disk full");
  }
};

// NothingWriter keeps the default CanWriteResolutions. SaveFailuresNameTheirCause expects that
// default to be empty and the error text to start with ClassName.
class NothingWriter : public TFileFormatWriter {
 public:
  NothingWriter() {
    Extension = "tnone";
    FormatName = "Nothing";
    ClassName = "TNothingWriter";
  }
};

class Framework : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so each fake is registered only once. The registry then holds
  // the fakes beside the built-in BMP and GIF entries that the tests also look up.
  static void SetUpTestSuite() {
    RegisterReader(std::make_unique<TestReader>());
    RegisterWriter(std::make_unique<BlackWhiteWriter>());
    RegisterWriter(std::make_unique<FailingWriter>());
    RegisterWriter(std::make_unique<NothingWriter>());
  }
  // DeclinedConversionWritesNothingAndKeepsTheOldFile installs a lambda that captures a local by
  // reference. Clearing the hook after every test keeps it from outliving that local.
  void TearDown() override { SetPromptHook(nullptr); }
};

// EXPECT_LT requires strictly rising extensions, so no two readers share one. FindWriter also
// accepts a leading dot and upper case.
TEST_F(Framework, ListsAreInExtensionOrder) {
  const auto& readers = ReaderList();
  for (size_t i = 1; i < readers.size(); ++i)
    EXPECT_LT(readers[i - 1]->Extension, readers[i]->Extension);
  EXPECT_NE(FindWriter(".BMP"), nullptr);
}

// The "BM" signature chooses the BMP reader although the name hint says "tst". FindReader must
// rewind to position 0 so the chosen reader starts at the signature.
TEST_F(Framework, SignatureWinsOverExtension) {
  std::vector<uint8_t> bm = {'B', 'M', 0, 0, 0};
  TReadOnlyMemoryStream s(bm.data(), bm.size());
  TFileFormatReader* r = FindReader(s, "tst");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Extension, "bmp");
  EXPECT_EQ(s.Position(), 0);
  // A short "BM" stream reaches the BMP reader, which refuses it itself.
  TPixelGraphic g;
  try {
    // Five bytes are too short for a BMP header, so the BMP reader's own error comes through and
    // the graphic stays empty.
    qvtest::LoadBytes(g, bm);
    FAIL();
  } catch (const EPGBMPFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader");
  }
  EXPECT_TRUE(g.Empty());
}

// The single byte 18 is a valid TestReader file. ".TST" matches with a dot and in upper case.
// "xyz" finds no reader and empties g, which still held the 2 x 1 image from the first load.
TEST_F(Framework, ExtensionOnlyFormatsNeedTheirExtension) {
  std::vector<uint8_t> data = {18};
  TPixelGraphic g;
  qvtest::LoadBytes(g, data, ".TST");
  EXPECT_EQ(g.Width(), 2);
  try {
    qvtest::LoadBytes(g, data, "xyz");
    FAIL();
  } catch (const EPGUnknownFileFormat& e) {
    EXPECT_STREQ(e.what(), "Unknown file format");
  }
  EXPECT_TRUE(g.Empty());
}

// Gamma 2.2 against the display's 1.8 raises each channel to the power 2.2 / 1.8 ≈ 1.222. Red 128
// gives (128/255)^1.222 * 255 ≈ 0.431 * 255 ≈ 110, and blue 255 stays 255. Afterwards Gamma is
// DisplayGamma.
TEST_F(Framework, GammaIsCorrectedOnlyBeyondFivePercent) {
  TPixelGraphic g;
  qvtest::LoadBytes(g, {22}, "tst");  // gamma 2.2
  uint8_t expected = static_cast<uint8_t>(std::nearbyint(std::pow(128 / 255.0, 2.2 / 1.8) * 255));
  EXPECT_EQ(GetRValue(g.GetPixel(0, 0)), expected);
  EXPECT_EQ(GetBValue(g.GetPixel(0, 0)), 255u);  // 1^e stays 1
  EXPECT_DOUBLE_EQ(g.Gamma, DisplayGamma);
  qvtest::LoadBytes(g, {18}, "tst");  // gamma equal to the display's
  EXPECT_EQ(g.GetPixel(0, 0), RGB(128, 64, 255));
}

// Both failures are detected before anything is written, so the stream stays at size 0.
TEST_F(Framework, SaveFailuresNameTheirCause) {
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  TMemoryStream s;
  try {
    g.SaveToStreamAs(s, "");
    FAIL();
  } catch (const EPGUnknownExtension& e) {
    EXPECT_STREQ(e.what(), "Unknown file extension \"\"");
  }
  try {
    g.SaveToStreamAs(s, "tnone");
    FAIL();
  } catch (const EPGCanWriteResolutionsEmpty& e) {
    EXPECT_STREQ(e.what(), "TNothingWriter.CanWriteResolutions is empty");
  }
  EXPECT_EQ(s.Size(), 0);
}

// Both saves need crBlackWhite from a 24-bit graphic. The hook is asked with OK/Cancel and a text
// naming "(black and white)", and Cancel raises EPGCannotWriteColorRes. The old file keeps "old"
// and new.tbw never appears. With pgwaRaise the same error comes and still no file is left.
TEST_F(Framework, DeclinedConversionWritesNothingAndKeepsTheOldFile) {
  std::string dir = qvtest::TempDir();
  std::string existing = dir + "/old.tbw", fresh = dir + "/new.tbw";
  qvtest::WriteFileBytes(existing, {'o', 'l', 'd'});
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  std::string shown;
  SetPromptHook([&](const std::string&, const std::string& text, TPromptButtons b) {
    shown = text;
    EXPECT_EQ(b, TPromptButtons::OKCancel);
    return TPromptResult::Cancel;
  });
  for (const auto& file : {existing, fresh}) {
    try {
      g.SaveToFile(file);
      FAIL();
    } catch (const EPGCannotWriteColorRes& e) {
      EXPECT_STREQ(e.what(),
                   "The graphic cannot be saved with to a Test BW file with the current color "
                   "resolution (16.7 million colors)");
    }
  }
  EXPECT_NE(shown.find("(black and white)"), std::string::npos);
  EXPECT_EQ(qvtest::ReadFileBytes(existing), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(fresh));
  g.SaveColorResWarningAction = pgwaRaise;
  EXPECT_THROW(g.SaveToFile(fresh), EPGCannotWriteColorRes);
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(Framework, FailedSaveLeavesExistingFileAndNoLitter) {
  std::string dir = qvtest::TempDir();
  std::string target = dir + "/keep.tfail";
  qvtest::WriteFileBytes(target, {'k', 'e', 'e', 'p'});
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  EXPECT_THROW(g.SaveToFile(target), EStreamError);
  EXPECT_EQ(qvtest::ReadFileBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_THROW(g.SaveToFile(dir + "/new.tfail"), EStreamError);
  EXPECT_EQ(qvtest::FilesBelow(dir), std::vector<std::string>{target});
}

// Saving through link.bmp must rewrite real.bmp and keep link.bmp a link. The 3 x 3 24-bit BMP is
// 54 header bytes plus 3 rows of 9 bytes, each padded to 12, which makes 36.
TEST_F(Framework, SaveReplacesThroughSymlinkAndKeepsTheLink) {
  std::string dir = qvtest::TempDir();
  qvtest::WriteFileBytes(dir + "/real.bmp", {'x'});
  std::filesystem::create_symlink(dir + "/real.bmp", dir + "/link.bmp");
  TPixelGraphic g;
  g.SetSize(3, 3, 3);
  g.SaveToFile(dir + "/link.bmp");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.bmp"));
  EXPECT_EQ(qvtest::ReadFileBytes(dir + "/real.bmp").size(), 54u + 36u);
}

// WriteData writes a length field and then a BMP file. The first byte after "pre" is expected to
// equal 54 header bytes + 64 palette bytes (16 entries of 4) + ImageSize. ReadData must consume
// exactly that many bytes so that "post" follows.
TEST_F(Framework, ComponentStreamFormRoundTrips) {
  TPixelGraphic g;
  g.SetSize(3, 2, 1);
  g.SetPaletteIdent(pSys16);
  qvtest::FillPattern(g, 9);
  TMemoryStream s;
  s.Write("pre", 3);
  g.WriteData(s);
  s.Write("post", 4);
  EXPECT_EQ(s.Data()[3], 54 + 64 + g.ImageSize());  // length of the BMP file after the field
  s.SetPosition(3);
  TPixelGraphic back;
  back.ReadData(s);
  char tail[4];
  s.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "post");
  EXPECT_EQ(back.PaletteIdent(), pSys16);
  EXPECT_EQ(0, memcmp(back.Bits(), g.Bits(), g.ImageSize()));
}

// The block begins with 40, the size of the info header, and is exactly DIBBufferSize bytes long.
// LoadFromClipboardFormat refuses format 3 and also a null, empty block.
TEST_F(Framework, ClipboardBlockIsAPackedDIB) {
  TPixelGraphic g;
  g.SetSize(5, 3, 2);
  g.SetPaletteIdent(pGray256);
  qvtest::FillPattern(g, 4);
  uint32_t format = 0;
  auto block = g.SaveToClipboardFormat(format);
  EXPECT_EQ(format, 8u);
  EXPECT_EQ(block.size(), g.DIBBufferSize());
  EXPECT_EQ(block[0], 40);
  TPixelGraphic back;
  back.LoadFromClipboardFormat(8, block.data(), block.size());
  EXPECT_EQ(back.PaletteIdent(), pGray256);
  EXPECT_EQ(0, memcmp(back.Bits(), g.Bits(), g.ImageSize()));
  EXPECT_THROW(back.LoadFromClipboardFormat(3, block.data(), block.size()),
               EPGUnknownClipboardFormat);
  EXPECT_THROW(back.LoadFromClipboardFormat(8, nullptr, 0), EPGUnknownClipboardFormat);
}

// GetFileInfo returns false rather than throwing for a missing file, a directory path, a two-byte
// "BM" file and index 1 of a one-image BMP. Colors comes back as text.
TEST_F(Framework, GetFileInfoNeverRaises) {
  std::string dir = qvtest::TempDir();
  TFileInfo info;
  EXPECT_FALSE(GetFileInfo(dir + "/missing.bmp", 0, info));
  EXPECT_FALSE(GetFileInfo(dir + "/", 0, info));
  qvtest::WriteFileBytes(dir + "/junk.bmp", {'B', 'M'});
  EXPECT_FALSE(GetFileInfo(dir + "/junk.bmp", 0, info));
  TPixelGraphic g;
  g.SetSize(7, 4, 2);
  g.SetPaletteIdent(pGray256);
  g.SaveToFile(dir + "/ok.bmp");
  ASSERT_TRUE(GetFileInfo(dir + "/ok.bmp", 0, info));
  EXPECT_EQ(info.FormatName, "Bitmap");
  EXPECT_EQ(info.Info.Width, 7);
  EXPECT_EQ(info.Info.Colors, "256");
  EXPECT_FALSE(GetFileInfo(dir + "/ok.bmp", 1, info));
}

// accepted is a bit mask such as ResolutionBit builds; 1 holds only crBlackWhite, as
// BlackWhiteWriter's mask does. The fallback may go down to fewer colours. An empty mask makes
// FallbackResolution return false.
TEST(FallbackOrder, PicksTheFirstAcceptedResolution) {
  struct Case { TColorResolution current; TColorResolutions accepted; TColorResolution want; };
  const Case cases[] = {
      {cr16SysColors, 160, crTrueColor},  // jpg from pSys16
      {cr16Grays, 160, cr256Grays},       // jpg from pGray16
      {cr2Colors, 253, cr16Colors},       // tif from two colours
      {crTrueColor, 1, crBlackWhite},     // pbm from 24 bits
      {crTrueColor, 64, cr256Colors},     // gif from 24 bits
  };
  for (const Case& c : cases) {
    TColorResolution got;
    ASSERT_TRUE(FallbackResolution(c.current, c.accepted, got));
    EXPECT_EQ(got, c.want) << int(c.current);
  }
  TColorResolution unused;
  EXPECT_FALSE(FallbackResolution(crTrueColor, 0, unused));
}

}  // namespace
