// The document window's animation player: frames read within a budget, delays as browsers
// show them, the number of plays, stopping at the last frame, the first edit keeping the frame
// shown, and a window closed while playing.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

#include "animated_gif.h"
#include "document_test_support.h"
#include "image/formats/animation_frames.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/animation_player.h"
#include "viewer/document/edit_form.h"
#include "viewer/edit/undo_history.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

using qvtest::ProcessUntil;

// Wraps the shared GIF builder so the tests get bytes ready for QFile. Each colour index becomes
// one frame, and the delay is in hundredths of a second: 7 is read back below as 70 ms.
QByteArray Gif(const std::vector<int>& colours, int delay, int loops) {
  return QByteArray::fromStdString(qvtest::AnimatedGif(colours, delay, loops));
}

// Writes the bytes under the test temp folder and returns the path. A failed open is recorded as a
// test failure, but the path is still returned, so the load that follows fails as well.
QString Write(const QByteArray& data, const char* name) {
  QString path = QString::fromStdString(qvtest::TempDir()) + "/" + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  return path;
}

TEST(AnimationFrames, DelaysAsBrowsersShowThem) {
  // Pairs of stored delay and shown milliseconds. 0 and 1 are both shown as 100 ms. From 2 on, the
  // value is multiplied by ten: 2 gives 20, 10 gives 100 and 50 gives 500.
  const int cases[][2] = {{0, 100}, {1, 100}, {2, 20}, {10, 100}, {50, 500}};
  for (const auto& c : cases) EXPECT_EQ(ShownDelayMs(c[0]), c[1]) << c[0];
}

TEST(AnimationFrames, FramesPlaysAndBudget) {
  // Pairs of stored loop count and reported plays. -1 gives one play, 0 gives 0, and n gives n +
  // 1, so 1 gives 2 and 3 gives 4.
  const struct {
    int loops;
    int plays;
  } cases[] = {{-1, 1}, {0, 0}, {1, 2}, {3, 4}};
  for (const auto& c : cases) {
    QString path = Write(Gif({0, 1}, 7, c.loops), "two.gif");
    TAnimationFrames f = LoadAnimationFrames(path.toStdString());
    ASSERT_EQ(f.Count(), 2u) << c.loops;
    EXPECT_EQ(f.DelaysMs, std::vector<int>({70, 70}));
    EXPECT_EQ(f.Plays, c.plays) << c.loops;
    // Colour 0 reads back as red and colour 1 as blue at pixel (1,0). FramePicture(f, 1) gives the
    // same blue frame as Pictures[1].
    EXPECT_EQ(f.Pictures[0]->GetPixelColor(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(f.Pictures[1]->GetPixelColor(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(FramePicture(f, 1)->GetPixelColor(0, 0), RGB(0, 0, 255));
    EXPECT_FALSE(f.TooLarge);
  }
  QString two = Write(Gif({0, 1}, 7, 0), "budget.gif");
  // A budget of 8 bytes is too small for two decoded frames. The loader then returns no pictures
  // and sets TooLarge, which is how a caller tells "too big" apart from "not animated".
  TAnimationFrames small = LoadAnimationFrames(two.toStdString(), 8);
  EXPECT_TRUE(small.Pictures.empty());
  EXPECT_TRUE(small.TooLarge);
  // One frame does not animate; a cut file or no file is no animation, and no size problem.
  TAnimationFrames one = LoadAnimationFrames(Write(Gif({0}, 7, 0), "one.gif").toStdString());
  EXPECT_TRUE(one.Pictures.empty());
  EXPECT_FALSE(one.TooLarge);
  QByteArray cut = Gif({0, 1}, 7, 0);
  // Dropping the last 12 bytes leaves a truncated file. Only TooLarge is checked here: a damaged
  // file must not be reported as a size problem.
  cut.chop(12);
  TAnimationFrames damaged = LoadAnimationFrames(Write(cut, "cut.gif").toStdString());
  EXPECT_FALSE(damaged.TooLarge);
  EXPECT_TRUE(LoadAnimationFrames("/nonexistent/x.gif").Pictures.empty());
  // A reader told to stop gives nothing.
  std::atomic<bool> cancel{true};
  // The cancel flag is set before the call. The file is small and the default budget is given, so
  // the empty result comes from the flag alone.
  EXPECT_TRUE(LoadAnimationFrames(two.toStdString(), kAnimationBudgetBytes, &cancel)
                  .Pictures.empty());
}

// Gives each test a shown frame window with the navigation commands registered, so frame stepping
// and PlayPause exist as actions. Settings live in a temporary XDG home.
class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    RegisterNavigationCommands(*frame);
    frame->show();
  }
  void TearDown() override {
    // Clearing the modified flags first lets the frame be destroyed without a save question
    // waiting for an answer.
    for (TEditForm* d : frame->Documents()) d->SetModified(false);
    frame.reset();
  }
  // Opens the file in a new child window, then processes events until the player attached to it
  // reports an animation. The frames are only available after those events have run.
  TEditForm* Open(const QString& path) {
    TEditForm* d = frame->NewChild();
    EXPECT_TRUE(d->Open(path));
    EXPECT_TRUE(ProcessUntil([d] {
      TAnimationPlayer* p = TAnimationPlayer::Of(*d);
      return p && p->Animated();
    }));
    return d;
  }
  // Each test frame is a single colour, so the top-left pixel of the shown picture tells which
  // frame is on screen.
  static TRGB Shown(TEditForm* d) { return d->View().PixelGraphic()->GetPixelColor(0, 0); }

  qvtest::ScopedXdgHome home;
  // Declared after home, so it is destroyed before the temporary home is removed.
  std::unique_ptr<TFrameForm> frame;
};

TEST_F(Player, PlaysEachFrameForTheFilesPlaysAndStopsOnTheLast) {
  // A delay of 2 gives 20 ms per frame, and loops 1 gives two plays: four frames shown in all.
  TEditForm* d = Open(Write(Gif({0, 1}, 2, 1), "play.gif"));
  TAnimationPlayer& p = *TAnimationPlayer::Of(*d);
  std::vector<TRGB> seen;
  ASSERT_TRUE(ProcessUntil(
      [&] {
        TRGB c = Shown(d);
        // Only changes of colour are recorded, so many polls of the same frame count as one entry.
        // Polling ends when playback stops, or after 10 s.
        if (seen.empty() || seen.back() != c) seen.push_back(c);
        return !p.Playing();
      },
      10000));
  // Two plays of red then blue; the last frame stays, the document unmodified.
  EXPECT_EQ(seen,
            std::vector<TRGB>({RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255)}));
  // Playback ends on the last frame, index 1, rather than going back to frame 0.
  EXPECT_EQ(p.FrameIndex(), 1);
  EXPECT_FALSE(d->Modified());
  // Commands step the frames and start it again.
  frame->Commands().UpdateStates();
  // Stepping back from index 1 shows frame 0, which is red.
  frame->Commands().Action("PreviousFrame")->trigger();
  EXPECT_EQ(Shown(d), RGB(255, 0, 0));
  // PlayPause toggles: the first trigger restarts the stopped player, the second stops it again.
  frame->Commands().Action("PlayPause")->trigger();
  EXPECT_TRUE(p.Playing());
  frame->Commands().Action("PlayPause")->trigger();
  EXPECT_FALSE(p.Playing());
}

TEST_F(Player, FirstEditStopsPlaybackOnTheFrameShown) {
  // Loops 0 and 50 ms frames, so this file is still playing when it is edited.
  TEditForm* d = Open(Write(Gif({0, 1}, 5, 0), "edit.gif"));
  TAnimationPlayer& p = *TAnimationPlayer::Of(*d);
  // Waits for the second frame, so the edit is made on a frame other than the first.
  ASSERT_TRUE(ProcessUntil([&] { return Shown(d) == RGB(0, 0, 255); }));
  auto copy = qvtest::Copy(*d->View().PixelGraphic());
  // Only pixel (1,0) turns green; pixel (0,0) stays blue, so Shown still tells which frame was
  // kept.
  copy->SetPixelColor(1, 0, RGB(0, 255, 0));
  d->CommitImage(std::move(copy));
  // The commit stops the player and drops the animation at once, before any further events run.
  EXPECT_FALSE(p.Animated());
  EXPECT_FALSE(p.Playing());
  // Up to 30 rounds of events, each at most 10 ms, give any leftover frame timer the chance to
  // replace the edited picture.
  for (int i = 0; i < 30; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Shown(d), RGB(0, 0, 255));
  EXPECT_EQ(d->View().PixelGraphic()->GetPixelColor(1, 0), RGB(0, 255, 0));
  EXPECT_TRUE(d->Modified());
  frame->Commands().UpdateStates();
  // With no animation left, PlayPause is disabled.
  EXPECT_FALSE(frame->Commands().Action("PlayPause")->isEnabled());
  // The person is told which frame the document kept.
  bool told = false;
  // The status text is found among the status bar's QLabel children. "frame 2 of 2" is the
  // one-based form of index 1.
  for (QLabel* l : frame->Status()->findChildren<QLabel*>())
    told = told || l->text().startsWith("Animation stopped: frame 2 of 2");
  EXPECT_TRUE(told);
}

TEST_F(Player, UndoAfterAnEditDuringPlaybackGoesBackToTheFrameEdited) {
  TEditForm* d = Open(Write(Gif({0, 1}, 5, 0), "undo.gif"));
  ASSERT_TRUE(ProcessUntil([&] { return Shown(d) == RGB(0, 0, 255); }));
  auto copy = qvtest::Copy(*d->View().PixelGraphic());
  copy->SetPixelColor(1, 0, RGB(0, 255, 0));
  d->CommitImage(std::move(copy));
  // The undo entry appears only after events run, so the test waits for it before undoing.
  ASSERT_TRUE(ProcessUntil([&] { return d->History().CanUndo(); }));
  ASSERT_TRUE(d->History().Undo());
  ASSERT_TRUE(ProcessUntil([&] { return !d->Modified(); }));
  // The blue frame as it was read, not the red first frame of the file.
  EXPECT_EQ(Shown(d), RGB(0, 0, 255));
  // The green pixel from the edit is gone too.
  EXPECT_EQ(d->View().PixelGraphic()->GetPixelColor(1, 0), RGB(0, 0, 255));
}

TEST_F(Player, ClosingWhilePlayingStopsAndJoins) {
  // Four frames of 20 ms, looping, so the player is certainly playing when the window closes.
  TEditForm* d = Open(Write(Gif({0, 1, 0, 1}, 2, 0), "close.gif"));
  ASSERT_TRUE(TAnimationPlayer::Of(*d)->Playing());
  // The QPointer turns null once the form is deleted, which shows the deferred deletion really
  // ran.
  QPointer<TEditForm> gone(d);
  ASSERT_TRUE(d->close());
  EXPECT_TRUE(d->Closed());
  // d is still usable here because deletion waits for the DeferredDelete events sent below.
  EXPECT_FALSE(TAnimationPlayer::Of(*d)->Playing());
  EXPECT_FALSE(TAnimationPlayer::Of(*d)->Animated());
  // Destroys the form now; the player has to be stopped by then.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  // Further event rounds after deletion run any timer or queued call still aimed at the deleted
  // form.
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace
}  // namespace qv
