// qvtool with GIF files: information with the number of images, converting in and out.
#include <gtest/gtest.h>

#include "gif_builder.h"
#include "test_support.h"

namespace {

using gifbuild::GifBuilder;

// Runs qvtool and checks its exit code. It returns stdout on success and stderr when a failure is
// expected, so error cases can compare the message.
std::string Tool(const std::vector<std::string>& args, int expectRc = 0) {
  std::vector<std::string> argv{QV_QVTOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out, err;
  EXPECT_EQ(qvtest::RunProgram(argv, &out, &err), expectRc) << err;
  return expectRc == 0 ? out : err;
}

TEST(GifTool, InfoShowsTheImageCountAndConvertGoesBothWays) {
  const std::string dir = qvtest::TempDir();
  GifBuilder b(8, 6, 2);
  b.Loop(0);
  // The three images are filled with indices 0, 1 and 2, so the frames differ and the first one is
  // known.
  for (int i = 0; i < 3; ++i) b.Gce(1, false, 0, 5).Image(0, 0, 8, 6, std::vector<uint8_t>(48, i));
  qvtest::WriteFileBytes(dir + "/anim.gif", b.Done());
  std::string info = Tool({"info", dir + "/anim.gif"});
  EXPECT_NE(info.find("FormatName: GIF-Format\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 8\nHeight: 6\nBitCount: 8\nColors: 256\n"), std::string::npos);
  EXPECT_NE(info.find("ImageCount: 3\n"), std::string::npos) << info;

  // BMP holds a single image, so the round trip through it must give a one-image GIF.
  Tool({"convert", dir + "/anim.gif", dir + "/first.bmp"});
  Tool({"convert", dir + "/first.bmp", dir + "/again.gif"});
  EXPECT_NE(Tool({"info", dir + "/again.gif"}).find("ImageCount: 1\n"), std::string::npos);
  qv::TPixelGraphic first, again;
  first.LoadFromFile(dir + "/first.bmp");
  again.LoadFromFile(dir + "/again.gif");
  ASSERT_EQ(again.Width(), 8);
  EXPECT_EQ(again.GetPixelColor(3, 3), first.GetPixelColor(3, 3));
  qv::TGIFColor c = gifbuild::ColorOf(0);
  // The first frame is all index 0, so its BMP pixel must be the builder's colour for index 0.
  EXPECT_EQ(first.GetPixelColor(3, 3), qv::RGB(c.Red, c.Green, c.Blue));

  // A valid signature followed by one byte ends inside the logical screen descriptor. The tool
  // exits with 1 and prints the reader's message.
  qvtest::WriteFileBytes(dir + "/bad.gif", {'G', 'I', 'F', '8', '9', 'a', 1});
  EXPECT_EQ(Tool({"convert", dir + "/bad.gif", dir + "/x.bmp"}, 1),
            "qvtool: Premature end of data\n");
}

}  // namespace
