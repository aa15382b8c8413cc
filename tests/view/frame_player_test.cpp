// The frame player both programs share: frames handed over in order with the file's delays, a
// file over the budget said to be too large, the owner's veto, and a player stopped or freed
// while its reader still works.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "animated_gif.h"
#include "image/view/frame_player.h"
#include "test_support.h"
#include "view_test_support.h"

namespace {

using qv::TFramePlayer;

QString GifFile(const std::vector<int>& colours, int delay, int loops) {
  const std::string path = qvtest::TempDir() + "/anim.gif";
  const std::string bytes = qvtest::AnimatedGif(colours, delay, loops);
  qvtest::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return QString::fromStdString(path);
}

bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return condition();
}

struct TShown {
  int index;
  bool still;
  qint64 at;  // ms since the load
};

TEST(FramePlayer, HandsOverEachFrameWithItsDelayAndRestsOnTheLast) {
  qvtest::App();
  TFramePlayer player;
  QElapsedTimer clock;
  std::vector<TShown> shown;
  player.OnFrame = [&](int index, bool still) { shown.push_back({index, still, clock.elapsed()}); };
  clock.start();
  player.Load(GifFile({0, 1, 0}, 10, 1));  // 100 ms a frame, two plays
  ASSERT_TRUE(WaitFor([&] { return player.Animated() && !player.Playing(); }));
  std::vector<int> order;
  for (const TShown& s : shown) order.push_back(s.index);
  EXPECT_EQ(order, std::vector<int>({0, 1, 2, 0, 1, 2, 2}));
  EXPECT_FALSE(shown.front().still);
  EXPECT_TRUE(shown.back().still);  // played out: the last frame rests
  // Five delays of 100 ms from the first frame to the last; never early.
  EXPECT_GE(shown[5].at - shown[0].at, 500);
}

TEST(FramePlayer, OverTheBudgetIsTooLargeAndAVetoKeepsThePictureStill) {
  qvtest::App();
  TFramePlayer tight(nullptr, 8);
  bool tooLarge = false;
  QObject::connect(&tight, &TFramePlayer::TooLarge, [&] { tooLarge = true; });
  tight.Load(GifFile({0, 1}, 5, 0));
  ASSERT_TRUE(WaitFor([&] { return tooLarge; }));
  EXPECT_FALSE(tight.Animated());

  TFramePlayer vetoed;
  int frames = 0;
  vetoed.OnFrame = [&](int, bool) { ++frames; };
  vetoed.AcceptFrames = [] { return false; };
  vetoed.Load(GifFile({0, 1}, 5, 0));
  ASSERT_TRUE(WaitFor([&] { return !vetoed.Reading(); }));
  EXPECT_FALSE(vetoed.Animated());
  EXPECT_EQ(frames, 0);
  // Not a type that animates: nothing is read.
  vetoed.Load(QStringLiteral("/tmp/picture.png"));
  EXPECT_FALSE(vetoed.Reading());
}

TEST(FramePlayer, StoppedOrFreedWhileReadingDeliversNothing) {
  qvtest::App();
  std::vector<int> colours(400, 0);
  for (size_t i = 0; i < colours.size(); i += 2) colours[i] = 1;
  const QString file = GifFile(colours, 5, 0);
  int frames = 0;
  {
    TFramePlayer player;
    player.OnFrame = [&](int, bool) { ++frames; };
    player.Load(file);
    player.Stop();
    EXPECT_FALSE(player.Reading());
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(frames, 0);
    player.Load(file);
  }  // freed while reading: the reader is joined, its result dropped
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(frames, 0);
}

}  // namespace
