// The worker's side of the undo history: what each kind of change writes, going back and
// forth exactly, the files (ours only, private, exclusive), and failures that must not be
// silent or leave the store in a half state.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "edit_test_support.h"
#include "platform/private_temp_dir.h"
#include "viewer/edit/undo_store.h"

namespace qv {
namespace {

using qvtest::Copy;
using qvtest::Pattern;
using qvtest::SamePicture;

TUndoSource Source(const TPixelGraphic& g) {
  return {RasterOf(g), LookOf(g)};
}

class UndoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = QString::fromStdString(qvtest::TempDir()) + "/undo";
    store = std::make_unique<TUndoStore>(folder, 4242);
  }
  QString folder;
  std::unique_ptr<TUndoStore> store;
};

TEST_F(UndoStoreTest, EachKindOfChangeGoesBackAndForthExactly) {
  struct Case {
    const char* name;
    TChangeKind kind;
    std::function<void(TPixelGraphic&)> change;
  } cases[] = {
      {"nothing", TChangeKind::ckSame, [](TPixelGraphic&) {}},
      {"flip", TChangeKind::ckMirrorLeftRight, [](TPixelGraphic& g) { g.FlipHorizontal(); }},
      {"mirror", TChangeKind::ckMirrorTopBottom, [](TPixelGraphic& g) { g.FlipVertical(); }},
      {"selection mirrored", TChangeKind::ckMirrorLeftRight,
       [](TPixelGraphic& g) {
         MirrorArea(g, {10, 5, 20, 8}, true);
       }},
      {"a few pixels", TChangeKind::ckArea,
       [](TPixelGraphic& g) {
         g.SetPixel(7, 9, 0x123456);
         g.SetPixel(30, 20, 0x654321);
       }},
      {"crop", TChangeKind::ckWhole,
       [](TPixelGraphic& g) {
         auto piece = ExtractArea(RasterOf(g), 3, {4, 4, 16, 12});
         g.Assign(piece.get());
       }},
      {"fewer colours", TChangeKind::ckWhole,
       [](TPixelGraphic& g) {
         TPixelGraphic out;
         out.SetSize(0, 0, 2);
         out.SetPaletteIdent(pSpecial216);
         out.SetSize(g.Width(), g.Height(), 2);
         out.StretchFrom(g);
         g.Assign(&out);
       }},
  };
  for (const Case& c : cases) {
    auto before = Pattern(48, 32);
    auto after = Copy(*before);
    c.change(*after);
    ASSERT_TRUE(store->Reset(Source(*before)));
    TStoreResult r = store->Record(1, Source(*after));
    ASSERT_TRUE(r.Ok) << c.name << ": " << r.Error;
    EXPECT_EQ(r.Kind, c.kind) << c.name;
    TStoreResult back = store->Undo(1);
    ASSERT_TRUE(back.Ok) << c.name << ": " << back.Error;
    EXPECT_TRUE(SamePicture(*back.Image, *before)) << c.name;
    TStoreResult forth = store->Redo(1);
    ASSERT_TRUE(forth.Ok) << c.name << ": " << forth.Error;
    EXPECT_TRUE(SamePicture(*forth.Image, *after)) << c.name;
    EXPECT_TRUE(SamePicture(*store->Undo(1).Image, *before)) << c.name << " again";
  }
}

TEST_F(UndoStoreTest, WritesOnlyWhatTheWayBackNeeds) {
  auto before = Pattern(600, 400);
  const uint64_t whole = before->ImageSize();
  ASSERT_TRUE(store->Reset(Source(*before)));
  auto flipped = Copy(*before);
  flipped->FlipHorizontal();
  TStoreResult flip = store->Record(1, Source(*flipped));
  EXPECT_EQ(flip.Written, 0u);
  EXPECT_TRUE(store->Files().isEmpty());
  auto dotted = Copy(*flipped);
  for (int y = 100; y < 120; ++y) dotted->SetPixel(200 + y, y, 0xFFFFFF);
  TStoreResult area = store->Record(2, Source(*dotted));
  // A 20 x 20 piece and the file's header, not the picture.
  EXPECT_GT(area.Written, 20u * 20 * 3);
  EXPECT_LT(area.Written, 20u * 20 * 3 + 2048);
  auto small = Copy(*dotted);
  small->SetSize(10, 10, 3);
  TStoreResult crop = store->Record(3, Source(*small));
  EXPECT_GT(crop.Written, whole);
  EXPECT_LT(crop.Written, whole + 2048);
  EXPECT_EQ(store->Files().size(), 2);
  // Going back writes the way forward once, and only for the change that needs it.
  EXPECT_GT(store->Undo(3).Written, 0u);
  EXPECT_GT(store->Undo(2).Written, 0u);
  EXPECT_EQ(store->Undo(1).Written, 0u);
  EXPECT_EQ(store->Redo(1).Written, 0u);
  EXPECT_EQ(store->Redo(2).Written, 0u);
  EXPECT_EQ(store->Files().size(), 4);
}

TEST_F(UndoStoreTest, FilesArePrivateExclusiveAndOnlyOursGo) {
  auto a = Pattern(40, 30);
  ASSERT_TRUE(store->Reset(Source(*a)));
  // A file another viewer made with the name this store would try first: passed over.
  TPrivateTempDir dir(folder);
  ASSERT_TRUE(dir.Prepare());
  const QString taken = dir.StateFileName(4242, 0);
  const QString foreign = dir.StateFileName(777, 1);
  for (const QString& f : {taken, foreign}) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not ours");
  }
  auto b = Copy(*a);
  b->SetPixel(3, 3, 0);
  ASSERT_TRUE(store->Record(1, Source(*b)).Ok);
  QStringList files = store->Files();
  ASSERT_EQ(files.size(), 1);
  EXPECT_NE(files.first(), taken);
  EXPECT_TRUE(TPrivateTempDir::IsStateFileName(QFileInfo(files.first()).fileName()));
  EXPECT_EQ(qvtest::ModeOf(files.first()), mode_t(0600));
  EXPECT_EQ(qvtest::ModeOf(folder), mode_t(0700));
  store->DropAll();
  EXPECT_FALSE(QFileInfo::exists(files.first()));
  EXPECT_TRUE(QFileInfo::exists(taken));
  EXPECT_TRUE(QFileInfo::exists(foreign));
  QFile check(taken);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("not ours"));
}

TEST_F(UndoStoreTest, AStateThatCannotBeWrittenIsReportedAndTheShadowStillFollows) {
  auto a = Pattern(40, 30);
  ASSERT_TRUE(store->Reset(Source(*a)));
  // The folder's place taken by a plain file: nothing can be created in it.
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto b = Copy(*a);
  b->SetPixel(1, 1, 0x00FF00);
  TStoreResult failed = store->Record(1, Source(*b));
  EXPECT_FALSE(failed.Ok);
  EXPECT_FALSE(failed.Error.empty());
  EXPECT_FALSE(failed.ShadowLost);
  EXPECT_FALSE(store->Undo(1).Ok);  // nothing was kept for it
  ASSERT_TRUE(QFile::remove(folder));
  // The next change is measured against the failed one's picture, not the one before.
  auto c = Copy(*b);
  c->SetPixel(20, 20, 0x0000FF);
  TStoreResult ok = store->Record(2, Source(*c));
  ASSERT_TRUE(ok.Ok) << ok.Error;
  TStoreResult back = store->Undo(2);
  ASSERT_TRUE(back.Ok);
  EXPECT_TRUE(SamePicture(*back.Image, *b));
}

TEST_F(UndoStoreTest, AMissingOrForeignStateFileLeavesTheShadowAsItWas) {
  auto a = Pattern(40, 30);
  ASSERT_TRUE(store->Reset(Source(*a)));
  auto b = Copy(*a);
  b->SetPixel(5, 6, 0xABCDEF);
  ASSERT_TRUE(store->Record(1, Source(*b)).Ok);
  const QString file = store->Files().first();
  // Another picture's state put in its place: its size does not fit the change.
  {
    auto other = Pattern(7, 7);
    QFile::remove(file);
    TPrivateTempDir(folder).SaveState(*other, file);
  }
  TStoreResult wrong = store->Undo(1);
  EXPECT_FALSE(wrong.Ok);
  ASSERT_TRUE(QFile::remove(file));
  TStoreResult gone = store->Undo(1);
  EXPECT_FALSE(gone.Ok);
  EXPECT_FALSE(gone.Error.empty());
  EXPECT_TRUE(SamePicture(const_cast<TPixelGraphic&>(*store->Shadow()), *b));
}

}  // namespace
}  // namespace qv
