// Stepping through a document's folder: the order the browser shows, readable types only, no
// wrap; an unmodified document shows the neighbour, a modified one stays and a new window
// opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include "document_test_support.h"
#include "image/view/full_screen_view.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"
#include "viewer/navigate/folder_steps.h"
#include "viewer/navigate/full_screen_steps.h"
#include "viewer/navigate/preloader.h"

namespace qv {
namespace {

using qvtest::ProcessUntil;

void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(FolderSteps, NaturalOrderOfReadableNamesOnly) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  for (const char* n : {"img10.png", "img2.png", "IMG1.jpg", "notes.txt", "b.png.txt", ".a0.bmp"})
    Touch(dir + "/" + n);
  QDir(dir).mkdir("c.png");  // a folder with a picture's name is no picture
  QStringList names;
  for (const QString& p : PicturesInFolder(dir)) names.append(QFileInfo(p).fileName());
  EXPECT_EQ(names, QStringList({".a0.bmp", "IMG1.jpg", "img2.png", "img10.png"}));
}

TEST(FolderSteps, EachStepFromEachPlaceWithoutWrap) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  for (const char* n : {"a.png", "b2.png", "b10.png", "z.txt"}) Touch(dir + "/" + n);
  const struct {
    const char* from;
    TFolderStep step;
    const char* to;  // empty: nowhere to go
  } cases[] = {
      {"a.png", TFolderStep::Next, "b2.png"},
      {"b2.png", TFolderStep::Next, "b10.png"},
      {"b10.png", TFolderStep::Next, ""},
      {"a.png", TFolderStep::Previous, ""},
      {"b10.png", TFolderStep::Previous, "b2.png"},
      {"b2.png", TFolderStep::First, "a.png"},
      {"a.png", TFolderStep::First, ""},
      {"a.png", TFolderStep::Last, "b10.png"},
      {"b10.png", TFolderStep::Last, ""},
      // A file gone since it was opened keeps its place in the order.
      {"b5.png", TFolderStep::Next, "b10.png"},
      {"b5.png", TFolderStep::Previous, "b2.png"},
      // A file of a type the readers do not know steps into the pictures around it.
      {"z.txt", TFolderStep::Previous, "b10.png"},
  };
  for (const auto& c : cases) {
    QString got = PictureAtStep(dir + "/" + c.from, c.step);
    QString want = *c.to ? dir + "/" + c.to : QString();
    EXPECT_EQ(got, want) << c.from << " step " << int(c.step);
  }
  EXPECT_EQ(PictureAtStep(QString(), TFolderStep::Next), QString());
}

class FolderNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    RegisterNavigationCommands(*frame);
    frame->show();
    dir = QString::fromStdString(qvtest::TempDir());
    int i = 0;
    for (const char* n : {"p1.bmp", "p2.bmp", "p10.bmp"}) {
      auto g = qvtest::Gradient(8 + i, 6);
      g->SaveToFile((dir + "/" + n).toStdString());
      ++i;
    }
  }
  void TearDown() override {
    for (TEditForm* d : frame->Documents()) d->SetModified(false);
    frame.reset();
  }
  TEditForm* Open(const QString& name) {
    TEditForm* d = frame->NewChild();
    EXPECT_TRUE(d->Open(dir + "/" + name));
    EXPECT_TRUE(ProcessUntil([d] { return d->HasImage() && !d->Loading(); }));
    return d;
  }
  bool Run(const char* id) {
    frame->Commands().UpdateStates();
    QAction* a = frame->Commands().Action(id);
    if (!a->isEnabled()) return false;
    a->trigger();
    return true;
  }

  qvtest::ScopedXdgHome home;
  std::unique_ptr<TFrameForm> frame;
  QString dir;
};

TEST_F(FolderNavigation, UnmodifiedDocumentShowsTheNeighbourInPlace) {
  TEditForm* d = Open("p1.bmp");
  ASSERT_TRUE(Run("NextInFolder"));
  ASSERT_TRUE(ProcessUntil([&] { return d->FileName() == dir + "/p2.bmp" && !d->Loading(); }));
  EXPECT_EQ(d->View().GraphicWidth(), 9);
  ASSERT_TRUE(Run("LastInFolder"));
  ASSERT_TRUE(ProcessUntil([&] { return d->FileName() == dir + "/p10.bmp" && !d->Loading(); }));
  // At the end nothing changes, and the same window stayed the only one.
  ASSERT_TRUE(Run("NextInFolder"));
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(d->FileName(), dir + "/p10.bmp");
  ASSERT_TRUE(Run("FirstInFolder"));
  ASSERT_TRUE(ProcessUntil([&] { return d->FileName() == dir + "/p1.bmp" && !d->Loading(); }));
  EXPECT_EQ(frame->Documents().size(), 1);
}

TEST_F(FolderNavigation, QuickSecondStepGoesOnFromThePictureStillLoading) {
  TEditForm* d = Open("p1.bmp");
  ASSERT_TRUE(Run("NextInFolder"));
  ASSERT_TRUE(Run("NextInFolder"));
  ASSERT_TRUE(ProcessUntil([&] { return d->FileName() == dir + "/p10.bmp" && !d->Loading(); }));
}

TEST_F(FolderNavigation, ModifiedDocumentStaysAndTheNeighbourOpensBeside) {
  TEditForm* d = Open("p2.bmp");
  d->SetModified(true);
  ASSERT_TRUE(Run("PreviousInFolder"));
  ASSERT_TRUE(ProcessUntil([&] {
    for (TEditForm* o : frame->Documents())
      if (o != d && o->FileName() == dir + "/p1.bmp" && o->HasImage()) return true;
    return false;
  }));
  EXPECT_EQ(d->FileName(), dir + "/p2.bmp");
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(frame->Documents().size(), 2);
}

TEST_F(FolderNavigation, NoFileNoStep) {
  TEditForm* d = frame->NewChild();
  d->AdoptImage(qvtest::Gradient(4, 4));
  frame->Commands().UpdateStates();
  EXPECT_FALSE(frame->Commands().Action("NextInFolder")->isEnabled());
}

TEST_F(FolderNavigation, NeighboursAreDecodedAheadAndAStepShowsOneAtOnce) {
  TEditForm* d = Open("p1.bmp");
  auto* preloader = frame->findChild<TPreloader*>("qvPreloader");
  ASSERT_NE(preloader, nullptr);
  ASSERT_TRUE(ProcessUntil([&] { return preloader->Ready(dir + "/p2.bmp"); }));
  EXPECT_FALSE(preloader->Ready(dir + "/p10.bmp"));
  // Shown within the key's own handler: no decode in between.
  ASSERT_TRUE(Run("NextInFolder"));
  EXPECT_EQ(d->FileName(), dir + "/p2.bmp");
  EXPECT_FALSE(d->Loading());
  EXPECT_EQ(d->View().GraphicWidth(), 9);
  EXPECT_FALSE(d->Modified());
  // The move follows: both neighbours of p2 now, nothing else held.
  ASSERT_TRUE(ProcessUntil(
      [&] { return preloader->Ready(dir + "/p1.bmp") && preloader->Ready(dir + "/p10.bmp"); }));
  EXPECT_EQ(preloader->BytesHeld(), uint64_t(8 * 6 * 3 + 10 * 6 * 3) + 6 * 2 /* row padding */);
}

// Page Down, End and Backspace in the full-screen preview walk the folder there; Escape leaves
// and the document shows the picture the person stopped on, without a new window.
TEST_F(FolderNavigation, FullScreenStepsThroughTheFolderAndTheDocumentFollows) {
  TEditForm* d = Open("p1.bmp");
  std::vector<int> widths;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<TAllScrFrm*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    auto press = [w](int key) {
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
      QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(w, &down);
      QApplication::sendEvent(w, &up);
    };
    for (auto [key, width] : {std::pair{int(Qt::Key_PageDown), 9}, {int(Qt::Key_End), 10},
                              {int(Qt::Key_Backspace), 9}}) {
      press(key);
      EXPECT_TRUE(ProcessUntil([&] { return w->Image1().GraphicWidth() == width; })) << key;
      widths.push_back(w->Image1().GraphicWidth());
    }
    press(Qt::Key_Escape);
  });
  ShowFullScreenOfFolder(*frame, *d);
  EXPECT_EQ(widths, std::vector<int>({9, 10, 9}));
  EXPECT_EQ(d->FileName(), dir + "/p2.bmp");
  EXPECT_EQ(d->View().GraphicWidth(), 9);
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(frame->Documents().size(), 1);
}

TEST(Preloader, BudgetAndChangedFilesAreRespected) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
    qvtest::Gradient(8, 6)->SaveToFile((dir + "/" + n).toStdString());
  QObject owner;
  TPreloader tight(&owner, 10);
  tight.Follow(dir + "/b.bmp");
  TPreloader roomy(&owner);
  roomy.Follow(dir + "/b.bmp");
  ASSERT_TRUE(
      ProcessUntil([&] { return roomy.Ready(dir + "/a.bmp") && roomy.Ready(dir + "/c.bmp"); }));
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(tight.Ready(dir + "/a.bmp"));
  EXPECT_EQ(tight.BytesHeld(), 0u);
  // A file rewritten since its decode is read again, not shown from the old decode.
  qvtest::Gradient(9, 6)->SaveToFile((dir + "/c.bmp").toStdString());
  EXPECT_EQ(roomy.Take(dir + "/c.bmp"), nullptr);
  EXPECT_NE(roomy.Take(dir + "/a.bmp"), nullptr);
  EXPECT_EQ(roomy.BytesHeld(), 0u);
}

}  // namespace
}  // namespace qv
