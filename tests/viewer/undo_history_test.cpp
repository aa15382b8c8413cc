// Undo and Redo of a document window: the level limit counted in states held, the redo states
// a new change ends, Modified following the saved state, emptying the buffers, a state that
// cannot be written, the byte budget, and an edit that overtakes an Undo.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "edit_test_support.h"

namespace qv {
namespace {

using qvtest::Copy;
using qvtest::Pattern;
using qvtest::SamePicture;

class UndoHistoryTest : public qvtest::EditFixture {
 protected:
  // A distinct local change: one pixel set to a value of its own.
  void Dot(TEditForm& d, int n) {
    Edit(d, [n](TPixelGraphic& g) {
      g.SetPixel(n % g.Width(), n / g.Width(), 0x010101u * uint32_t(n + 1));
    });
  }
  QString Folder() const { return frame->TempDir(); }
};

TEST_F(UndoHistoryTest, WithOneLevelUndoGoesBackOneStepAndRedoReturns) {
  SetLevels(1);
  TEditForm* d = Document(Pattern(40, 30));
  Edit(*d, [](TPixelGraphic& g) { g.FlipHorizontal(); });
  auto first = Copy(Shown(*d));
  Edit(*d, [](TPixelGraphic& g) { g.FlipVertical(); });
  auto second = Copy(Shown(*d));
  EXPECT_EQ(d->History().HeldStates(), 2);
  Undo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *first));
  EXPECT_FALSE(d->History().CanUndo());
  EXPECT_TRUE(d->History().CanRedo());
  Redo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *second));
  EXPECT_FALSE(d->History().CanRedo());
  EXPECT_TRUE(d->History().CanUndo());
}

TEST_F(UndoHistoryTest, AChangeAfterUndoEndsTheRedoStatesAndTheirFiles) {
  SetLevels(5);
  TEditForm* d = Document(Pattern(40, 30));
  Dot(*d, 1);
  Dot(*d, 2);
  Undo(*d);  // writes the way forward to state 2
  d->History().WaitIdle();
  const QStringList withRedo = d->History().Files();
  EXPECT_EQ(withRedo.size(), 3);
  Dot(*d, 3);
  EXPECT_FALSE(d->History().CanRedo());
  EXPECT_EQ(d->History().HeldStates(), 3);
  d->History().WaitIdle();
  QStringList now = d->History().Files();
  EXPECT_EQ(now.size(), 2);
  for (const QString& f : withRedo) {
    if (!now.contains(f)) {
      EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    }
  }
  Undo(*d);
  Undo(*d);
  auto start = Pattern(40, 30);
  EXPECT_TRUE(SamePicture(Shown(*d), *start));
}

TEST_F(UndoHistoryTest, TheLevelLimitCountsStatesHeld) {
  SetLevels(3);
  TEditForm* d = Document(Pattern(40, 30));
  for (int i = 0; i < 10; ++i) Dot(*d, i);
  EXPECT_EQ(d->History().HeldStates(), 4);
  d->History().WaitIdle();
  EXPECT_EQ(d->History().Files().size(), 3);
  // The limit holds after the buffers were emptied too, counted from what is held then.
  d->History().Clear();
  Settle(*d);
  EXPECT_EQ(d->History().HeldStates(), 1);
  Dot(*d, 20);
  EXPECT_EQ(d->History().HeldStates(), 2);
  Dot(*d, 21);
  Dot(*d, 22);
  EXPECT_EQ(d->History().HeldStates(), 4);
  // A lower limit read at the next change.
  SetLevels(1);
  Dot(*d, 23);
  EXPECT_EQ(d->History().HeldStates(), 2);
  int steps = 0;
  while (d->History().CanUndo()) {
    Undo(*d);
    ++steps;
  }
  EXPECT_EQ(steps, 1);
}

TEST_F(UndoHistoryTest, ModifiedFollowsTheSavedState) {
  SetLevels(10);
  TEditForm* d = Document(Pattern(40, 30));
  EXPECT_FALSE(d->Modified());
  Dot(*d, 1);
  EXPECT_TRUE(d->Modified());
  d->MarkSaved();
  EXPECT_FALSE(d->Modified());
  Undo(*d);
  EXPECT_TRUE(d->Modified());  // closing now must ask
  Redo(*d);
  EXPECT_FALSE(d->Modified());
  // Back before the save and on along another way: the saved picture is out of reach.
  Undo(*d);
  Dot(*d, 2);
  EXPECT_TRUE(d->Modified());
  Undo(*d);
  EXPECT_TRUE(d->Modified());
  // The first picture of a document that was never saved stays modified too.
  TEditForm* pasted = Document(Pattern(10, 10));
  pasted->SetModified(true);
  Dot(*pasted, 1);
  Undo(*pasted);
  EXPECT_TRUE(pasted->Modified());
}

TEST_F(UndoHistoryTest, EmptyingTheBuffersRestartsTheHistoryConsistently) {
  SetLevels(5);
  TEditForm* d = Document(Pattern(40, 30));
  Dot(*d, 1);
  Dot(*d, 2);
  Dot(*d, 3);
  Undo(*d);
  auto shown = Copy(Shown(*d));
  ASSERT_TRUE(d->History().Clear());
  Settle(*d);
  EXPECT_FALSE(d->History().CanUndo());
  EXPECT_FALSE(d->History().CanRedo());
  EXPECT_FALSE(d->History().Busy());
  EXPECT_TRUE(d->History().Files().isEmpty());
  EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files).isEmpty());
  // Undo is offered again for the next change, and goes back to the picture held then.
  Dot(*d, 9);
  EXPECT_TRUE(d->History().CanUndo());
  Undo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *shown));
  EXPECT_FALSE(d->History().CanUndo());
}

TEST_F(UndoHistoryTest, AStateThatCannotBeWrittenIsReportedAndUndoNeverJumpsOverIt) {
  SetLevels(5);
  TEditForm* d = Document(Pattern(40, 30));
  Dot(*d, 1);
  auto afterFirst = Copy(Shown(*d));
  qvtest::TBoxAnswerer boxes;
  // The private folder gone and its name taken: no state can be written.
  QDir(Folder()).removeRecursively();
  QFile blocker(Folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Dot(*d, 2);
  Settle(*d);
  qvtest::WaitFor([&] { return !boxes.Texts.empty(); });
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("could not be saved"), std::string::npos) << boxes.Texts[0];
  EXPECT_FALSE(d->History().CanUndo());  // not back past the lost state to the first change
  ASSERT_TRUE(QFile::remove(Folder()));
  Dot(*d, 3);
  auto afterSecond = Copy(Shown(*d));
  Dot(*d, 4);
  Undo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *afterSecond));
  Undo(*d);
  EXPECT_FALSE(d->History().CanUndo());
  EXPECT_FALSE(SamePicture(Shown(*d), *afterFirst));
}

TEST_F(UndoHistoryTest, TheOldestStatesGoBeyondTheByteBudget) {
  SetLevels(50);
  SetViewerValue("UndoBudgetMB", "1");
  // 300 x 200 x 3 = 180000 bytes held by the shadow; each whole change writes as much again.
  TEditForm* d = Document(Pattern(300, 200));
  for (int i = 0; i < 8; ++i) Edit(*d, [i](TPixelGraphic& g) { g.SetSize(300 + (i % 2), 200, 3); });
  EXPECT_LT(d->History().HeldStates(), 8);
  EXPECT_GE(d->History().HeldStates(), 2);
  EXPECT_LE(d->History().BytesOnDisk() + Shown(*d).ImageSize(), 1u << 20);
}

TEST_F(UndoHistoryTest, AnEditThatOvertakesAnUndoIsKeptAndTheHistoryStaysWhole) {
  SetLevels(5);
  TEditForm* d = Document(Pattern(40, 30));
  Dot(*d, 1);
  auto first = Copy(Shown(*d));
  Dot(*d, 2);
  ASSERT_TRUE(d->History().Undo());
  // Committed before the Undo's picture came back (a crop made with the mouse, say).
  auto mine = Copy(Shown(*d));
  mine->FlipVertical();
  auto expected = Copy(*mine);
  d->CommitImage(std::move(mine));
  Settle(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *expected));
  EXPECT_FALSE(d->History().CanRedo());
  Undo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *first));
}

TEST_F(UndoHistoryTest, ClosingTheWindowDeletesItsStateFiles) {
  SetLevels(5);
  TEditForm* d = Document(Pattern(40, 30));
  Dot(*d, 1);
  Dot(*d, 2);
  d->History().WaitIdle();
  QStringList files = d->History().Files();
  ASSERT_EQ(files.size(), 2);
  d->SetDocCaption("/pictures/kept.png");  // named and unchanged: closes without a question
  d->SetModified(false);
  d->close();
  QApplication::processEvents();
  for (const QString& f : files) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

}  // namespace
}  // namespace qv
