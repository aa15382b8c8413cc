// Animated WebP: every frame as it is shown through the GIF player's form, and any frame by
// index through the reader, composed over the background colour.
#include <gtest/gtest.h>

#include "image/core/stream.h"
#include "image/formats/webp_animation.h"
#include "image/formats/webp_format.h"
#include "webp_test_files.h"

namespace {

TEST(WebPAnimation, FramesAreShownAsTheFileComposesThem) {
  const qvtest::TTestAnimation t = qvtest::TestAnimation();
  qv::TReadOnlyMemoryStream s(t.file.data(), t.file.size());
  const qv::TGIFAnimation anim = qv::LoadWebPAnimation(s);
  EXPECT_EQ(anim.Width, qvtest::kAnimationWidth);
  EXPECT_EQ(anim.Height, qvtest::kAnimationHeight);
  EXPECT_EQ(anim.LoopCount, t.loops);
  ASSERT_EQ(anim.Frames.size(), t.shown.size());
  for (size_t i = 0; i < t.shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(anim.Frames[i].Delay, t.delays[i]);
    std::vector<uint8_t> want(t.shown[i].samples.begin(), t.shown[i].samples.end());
    EXPECT_EQ(anim.Frames[i].RGBA, want);
  }
}

TEST(WebPAnimation, TheReaderGivesAnyFrameOverTheBackground) {
  const qvtest::TTestAnimation t = qvtest::TestAnimation();
  const qv::TRGB background = qv::RGB(40, 90, 250);
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    qv::TPixelGraphic g;
    g.BackgroundPixel = background;
    qv::TReadOnlyMemoryStream s(t.file.data(), t.file.size());
    g.LoadFromStream(s, "", index);
    EXPECT_EQ(qvtest::MaxComposedDifference(g, t.shown[index], background), 0);
  }
  // Loading by file name reads the first frame.
  const std::string file = qvtest::TempDir() + "/anim.webp";
  qvtest::WriteFileBytes(file, t.file);
  qv::TPixelGraphic first;
  first.LoadFromFile(file);
  EXPECT_EQ(qvtest::MaxComposedDifference(first, t.shown[0]), 0);
}

TEST(WebPAnimation, AStillPictureIsOneFrame) {
  const qvtest::TRGBAPicture p = qvtest::MakeTestPicture(30, 20, true);
  const std::vector<uint8_t> file = qvtest::EncodeWithLibwebp(p, true, 75);
  qv::TReadOnlyMemoryStream s(file.data(), file.size());
  const qv::TGIFAnimation anim = qv::LoadWebPAnimation(s);
  ASSERT_EQ(anim.Frames.size(), 1u);
  std::vector<uint8_t> want(p.samples.begin(), p.samples.end());
  EXPECT_EQ(anim.Frames[0].RGBA, want);
}

TEST(WebPAnimation, AllFramesTogetherMustFitTheImageLimit) {
  const qvtest::TTestAnimation t = qvtest::TestAnimation();
  const uint64_t canvas = uint64_t{qvtest::kAnimationWidth} * qvtest::kAnimationHeight * 4;
  qvtest::TImageLimit limit(canvas * 2);  // the decoder's two canvases fit; three frames not
  qv::TReadOnlyMemoryStream s(t.file.data(), t.file.size());
  EXPECT_EQ(qvtest::ErrorText([&] { qv::LoadWebPAnimation(s); }),
            "WEBP: Invalid size of 3 x 24 x 16 x 32 bit");
  EXPECT_EQ(qvtest::ReadError(t.file, 2), "");  // one frame at a time still reads
}

}  // namespace
