// Composed frames against the reference renderings of the peterdn, image-rs and Pillow
// suites: every pixel has the reference's alpha, and visible pixels its colour.
#include <gtest/gtest.h>
#include <png.h>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/gif_animation.h"
#include "test_support.h"

namespace {

struct TRGBAImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

TRGBAImage ReadPNG(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  TRGBAImage out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.Pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr)) return TRGBAImage{};
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  return out;
}

qv::TGIFAnimation Animate(const std::string& path) {
  auto bytes = qvtest::ReadFileBytes(path);
  qv::TReadOnlyMemoryStream stream(bytes.data(), bytes.size());
  return qv::LoadGIFAnimation(stream);
}

// Counts the pixels whose alpha differs, or whose colour differs where they are visible.
int Mismatches(const qv::TGIFAnimation& anim, size_t frame, const TRGBAImage& ref) {
  if (ref.Width != anim.Width || ref.Height != anim.Height) return -1;
  const auto& got = anim.Frames.at(frame).RGBA;
  int bad = 0;
  for (size_t i = 0; i < ref.Pixels.size(); i += 4) {
    bool alphaDiffers = (got[i + 3] == 0) != (ref.Pixels[i + 3] == 0);
    bool colorDiffers =
        ref.Pixels[i + 3] != 0 && (got[i] != ref.Pixels[i] || got[i + 1] != ref.Pixels[i + 1] ||
                                   got[i + 2] != ref.Pixels[i + 2]);
    if (alphaDiffers || colorDiffers) ++bad;
  }
  return bad;
}

struct TCase {
  const char* Gif;
  size_t Frame;
  const char* Reference;
};

class GifReferenceTest : public ::testing::TestWithParam<TCase> {};

TEST_P(GifReferenceTest, FrameMatchesReference) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  const TCase& c = GetParam();
  TRGBAImage ref = ReadPNG(qvtest::CorpusPath(c.Reference));
  ASSERT_GT(ref.Width, 0) << c.Reference;
  qv::TGIFAnimation anim = Animate(qvtest::CorpusPath(c.Gif));
  ASSERT_GT(anim.Frames.size(), c.Frame);
  EXPECT_EQ(Mismatches(anim, c.Frame, ref), 0) << c.Gif << " frame " << c.Frame;
}

#define PETERDN(name, k)                                                    \
  TCase {                                                                   \
    "gif/peterdn/" name ".gif", k, "gif/peterdn/frames/" name "-" #k ".png" \
  }
#define PETERDN4(name) PETERDN(name, 0), PETERDN(name, 1), PETERDN(name, 2), PETERDN(name, 3)

const TCase kPeterdn[] = {
    {"gif/peterdn/static_nontransparent.gif", 0, "gif/peterdn/frames/static_nontransparent.png"},
    {"gif/peterdn/static_transparent.gif", 0, "gif/peterdn/frames/static_transparent.png"},
    PETERDN4("animated_loop"),
    PETERDN4("animated_loop_interlaced"),
    PETERDN4("animated_loop_variable_delay"),
    PETERDN4("animated_noloop"),
    PETERDN4("animated_transparent_loop"),
    PETERDN4("animated_transparent_restoreprev_loop"),
    PETERDN4("animated_transparent_firstframerestoreprev_loop"),
    PETERDN4("animated_transparent_frame_norestore_loop"),
    PETERDN4("animated_transparent_frame_restorebackground_loop"),
    PETERDN4("animated_transparent_frame_restoreprev_loop"),
    PETERDN4("animated_transparent_loop_frames_out_of_bounds"),
};
INSTANTIATE_TEST_SUITE_P(Peterdn, GifReferenceTest, ::testing::ValuesIn(kPeterdn));

#define IMAGERS(name)                                              \
  TCase {                                                          \
    "image-rs/gif/" name, 0, "image-rs/gif/reference/" name ".png" \
  }

const TCase kImageRs[] = {
    IMAGERS("sample_1.gif"),
    IMAGERS("alpha_gif_a.gif"),
    IMAGERS("interlaced.gif"),
    IMAGERS("any-disposal.gif"),
    IMAGERS("mixed-disposal.gif"),
    IMAGERS("issue_1455_oversized.gif"),
    IMAGERS("issue_1455_undersized.gif"),
    IMAGERS("border_touching_layers.gif"),
    IMAGERS("oob.gif"),
};
INSTANTIATE_TEST_SUITE_P(ImageRs, GifReferenceTest, ::testing::ValuesIn(kImageRs));

const TCase kPillow[] = {
    {"pillow/gif/different_transparency.gif", 1, "pillow/gif/different_transparency_merged.png"},
    // Neither image has a delay and there is no looping block: both form one frame.
    {"pillow/gif/dispose_none_load_end.gif", 0, "pillow/gif/dispose_none_load_end_second.png"},
    {"pillow/gif/dispose_prev_first_frame.gif", 1,
     "pillow/gif/dispose_prev_first_frame_seeked.png"},
};
INSTANTIATE_TEST_SUITE_P(Pillow, GifReferenceTest, ::testing::ValuesIn(kPillow));

// Delays and loop counts the suites state.
TEST(GifReferenceTiming, DelaysAndLoops) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  auto variable = Animate(qvtest::CorpusPath("gif/peterdn/animated_loop_variable_delay.gif"));
  ASSERT_EQ(variable.Frames.size(), 4u);
  // The shorter pause comes between the third and the fourth frame.
  EXPECT_LT(variable.Frames[2].Delay, variable.Frames[1].Delay);
  EXPECT_EQ(variable.Frames[1].Delay, variable.Frames[3].Delay);
  EXPECT_EQ(variable.LoopCount, 0);
  EXPECT_EQ(Animate(qvtest::CorpusPath("gif/peterdn/animated_noloop.gif")).LoopCount, -1);
  // Two looping blocks: the first one counts.
  EXPECT_EQ(Animate(qvtest::CorpusPath("pillow/gif/duplicate_number_of_loops.gif")).LoopCount, 2);
  auto duplicate = Animate(qvtest::CorpusPath("pillow/gif/duplicate_frame.gif"));
  ASSERT_EQ(duplicate.Frames.size(), 3u);
  for (const auto& f : duplicate.Frames) EXPECT_EQ(f.Delay, 100);
}

}  // namespace

namespace {

// What Pillow's tests assert of some of its files, through the framework's reader.
TEST(GifPillow, FilesReadAsPillowExpects) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  auto load = [](const char* name, qv::TPixelGraphic& g) {
    qvtest::LoadBytes(g,
                      qvtest::ReadFileBytes(qvtest::CorpusPath(std::string("pillow/gif/") + name)));
  };
  // Interlaced GIF87a with empty comment blocks: the same pixels as the plain file.
  qv::TPixelGraphic plain, interlaced;
  load("hopper.gif", plain);
  load("hopper_zero_comment_subblocks.gif", interlaced);
  ASSERT_EQ(plain.Width(), 128);
  ASSERT_EQ(interlaced.Width(), 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      ASSERT_EQ(interlaced.GetPixelColor(x, y), plain.GetPixelColor(x, y)) << x << "," << y;
  // A 50 x 50 frame at x = 25: the uncovered pixel shows the transparent index, 1.
  qv::TPixelGraphic first;
  load("first_frame_transparency.gif", first);
  EXPECT_EQ(first.Width(), 75);
  EXPECT_EQ(first.GetPixel(0, 0), 1u);
  // A 65535 x 1321 frame behind an invalid code size is refused (before taking its memory).
  qv::TPixelGraphic bomb;
  EXPECT_THROW(load("decompression_bomb.gif", bomb), qv::EPixelGraphic);
  // The second image reaches past the screen; the screen keeps its size. Without delays both
  // images make one frame.
  auto extents = Animate(qvtest::CorpusPath("pillow/gif/test_extents.gif"));
  EXPECT_EQ(extents.Width, 100);
  EXPECT_EQ(extents.Height, 100);
  EXPECT_EQ(extents.Frames.size(), 1u);
}

}  // namespace
