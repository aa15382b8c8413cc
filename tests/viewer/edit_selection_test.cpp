// Selection files and the selection's size commands: the 61-byte record, the last record of
// a longer file, hostile files refused or clipped, and Expand and Contract kept on the picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QSpinBox>
#include <climits>

#include "edit_test_support.h"
#include "viewer/edit/resize_sel_dialog.h"
#include "viewer/edit/selection_commands.h"
#include "viewer/edit/selection_file.h"

namespace qv {
namespace {

using qvtest::Pattern;

QByteArray Record(int32_t top, int32_t left, int32_t width, int32_t height) {
  // Arguments are taken top first and reordered into the left-first TPixelRect, so Record(20, 10,
  // 30, 40) is left 10, top 20.
  return EncodeSelectionRecord({left, top, width, height});
}

TEST(SelectionFile, TheRecordLayout) {
  QByteArray r = Record(20, 10, 30, 40);
  ASSERT_EQ(r.size(), kSelectionRecordSize);
  EXPECT_EQ(uint8_t(r[0]), 18);
  // The first byte is the length of the name that follows, 18. Header, numbers and zero padding
  // add up to 1 + 18 + 16 + 26 = 61 bytes.
  EXPECT_EQ(r.mid(1, 18), QByteArray("QvViewer Selection"));
  EXPECT_EQ(r.mid(19, 16), QByteArray::fromHex("140000000a0000001e00000028000000"));
  EXPECT_EQ(r.mid(35), QByteArray(26, '\0'));
  auto back = DecodeSelectionFile(r);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (TPixelRect{10, 20, 30, 40}));
}

TEST(SelectionFile, TheLastWholeRecordCountsAndForeignOnesAreRefused) {
  // The last whole record wins. The 4-byte tail is too short to be a record and is ignored.
  auto two = DecodeSelectionFile(Record(1, 2, 3, 4) + Record(5, 6, 7, 8) + QByteArray("tail"));
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (TPixelRect{6, 5, 7, 8}));
  QByteArray changed = Record(1, 2, 3, 4);
  changed[5] = 'x';
  EXPECT_FALSE(DecodeSelectionFile(changed));
  QByteArray length = Record(1, 2, 3, 4);
  // A length byte that no longer matches the name is refused, just like a changed letter, a record
  // one byte short and an empty file.
  length[0] = 17;
  EXPECT_FALSE(DecodeSelectionFile(length));
  EXPECT_FALSE(DecodeSelectionFile(Record(1, 2, 3, 4).left(60)));
  EXPECT_FALSE(DecodeSelectionFile(QByteArray()));
}

TEST(SelectionFile, StoredRectanglesAreFittedOntoThePicture) {
  struct Case {
    TPixelRect stored;
    std::optional<TPixelRect> fitted;
  } cases[] = {
      {{10, 20, 30, 40}, TPixelRect{10, 20, 30, 40}},
      {{-5, -5, 20, 20}, TPixelRect{0, 0, 15, 15}},
      {{90, 90, 50, 50}, TPixelRect{90, 90, 10, 10}},
      {{0, 0, INT_MAX, INT_MAX}, TPixelRect{0, 0, 100, 100}},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, std::nullopt},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::nullopt},
      {{10, 10, -30, 20}, std::nullopt},
      {{10, 10, 20, 0}, std::nullopt},
      {{100, 0, 5, 5}, std::nullopt},
      {{-10, 0, 10, 5}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The fit is done on a 100 x 100 picture. Parts off the picture are cut away: (-5, -5) with
    // size 20 keeps 0..14, so 15 x 15. Sizes of INT_MAX must not overflow. A zero or negative
    // size, or an area that lies wholly outside, gives nothing; (-10, 0, 10, 5) ends exactly at x
    // 0.
    auto fitted = FitSelection(c.stored, 100, 100);
    EXPECT_EQ(fitted.has_value(), c.fitted.has_value()) << c.stored.Left << "," << c.stored.Top;
    if (fitted && c.fitted) {
      EXPECT_EQ(*fitted, *c.fitted);
    }
  }
}

TEST(SelectionFile, ExpandAndContractStayOnThePictureAndKeepOnePixel) {
  struct Case {
    TPixelRect sel;
    int dx, dy;
    bool expand;
    TPixelRect want;
  } cases[] = {
      {{20, 20, 10, 10}, 5, 3, true, {15, 17, 20, 16}},
      {{20, 20, 10, 10}, 2, 1, false, {22, 21, 6, 8}},
      {{2, 2, 10, 10}, 5, 5, true, {0, 0, 17, 17}},
      {{20, 20, 10, 10}, 32768, 32768, true, {0, 0, 100, 80}},
      {{20, 20, 10, 10}, 5, 32768, false, {25, 25, 1, 1}},
      {{20, 20, 9, 9}, 32768, 2, false, {24, 22, 1, 5}},
  };
  // The test runs on a 100 x 80 picture. Expanding moves each edge out by dx or dy: 20 - 5 = 15,
  // and 10 + 2 * 5 = 20. Edges stop at the picture. An axis contracted to nothing keeps one pixel
  // at its middle, so left 20 with width 9 gives 24.
  for (const Case& c : cases)
    EXPECT_EQ(ResizeSelection(c.sel, c.dx, c.dy, c.expand, 100, 80), c.want)
        << c.dx << "," << c.dy << " " << c.expand;
}

TEST(SelectionFile, WritingReplacesAFileWhole) {
  QString name = QString::fromStdString(qvtest::TempDir()) + "/area.sel";
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(500, 'z'));
  }
  QString error;
  // The 500 bytes of the old file must not show through. Afterwards the file is exactly one
  // record.
  ASSERT_TRUE(WriteSelectionFile(name, {10, 20, 30, 40}, &error)) << error.toStdString();
  QFile written(name);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), Record(20, 10, 30, 40));
  auto back = ReadSelectionFile(name);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (TPixelRect{10, 20, 30, 40}));
  EXPECT_FALSE(WriteSelectionFile(QString::fromStdString(qvtest::TempDir()) + "/no/such/dir/a.sel",
                                  {1, 1, 1, 1}, &error));
  EXPECT_FALSE(error.isEmpty());
}

class SelectionCommandsTest : public qvtest::EditFixture {
 protected:
  // Every call writes to the same s.sel, so each case replaces the previous one's file.
  QString Write(const QByteArray& bytes) {
    QString name = QString::fromStdString(qvtest::TempDir()) + "/s.sel";
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return name;
  }
  QRect Selection(TEditForm& d) {
    TPGImage& v = d.View();
    // When there is no selection, an empty QRect is returned.
    return v.Selection()
               ? QRect(v.SelectionLeft(), v.SelectionTop(), v.SelectionWidth(), v.SelectionHeight())
               : QRect();
  }
};

TEST_F(SelectionCommandsTest, ASavedSelectionLoadsIntoAnotherDocument) {
  TEditForm* a = Document(Pattern(100, 80));
  a->View().SetSelectionBounds(10, 20, 30, 40);
  a->View().SetSelection(true);
  QString name = QString::fromStdString(qvtest::TempDir()) + "/saved.sel";
  ASSERT_TRUE(WriteSelectionFile(name, {10, 20, 30, 40}, nullptr));
  TEditForm* b = Document(Pattern(100, 80, 3, 2));
  // Loading a selection sets the selection and the action mode, but does not modify the picture.
  EXPECT_TRUE(ApplySelectionFile(*b, name));
  EXPECT_EQ(Selection(*b), QRect(10, 20, 30, 40));
  EXPECT_EQ(b->View().ActionMode(), amMoveResizeCreateSelection);
  EXPECT_FALSE(b->Modified());
}

TEST_F(SelectionCommandsTest, HostileFilesAreRefusedWithTheMessageOrClipped) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QRect want;  // the 1 x 1 at the origin when refused
    bool refused;
  } cases[] = {
      {"short", Record(1, 1, 5, 5).left(40), QRect(0, 0, 1, 1), true},
      {"one letter changed", Record(1, 1, 5, 5).replace(3, 1, "q"), QRect(0, 0, 1, 1), true},
      {"negative width", Record(1, 1, -5, 5), QRect(0, 0, 1, 1), true},
      {"outside", Record(500, 500, 5, 5), QRect(0, 0, 1, 1), true},
      {"huge", Record(70, 90, INT_MAX, INT_MAX), QRect(90, 70, 10, 10), false},
      {"before the corner", Record(-3, -4, 10, 10), QRect(0, 0, 6, 7), false},
  };
  TEditForm* d = Document(Pattern(100, 80));
  for (const Case& c : cases) {
    qvtest::TBoxAnswerer boxes;
    // The cases run in order on one 100 x 80 document. A refused file shows the message and resets
    // the selection to 1 x 1 at the origin. A huge one is clipped: top 70 and left 90 keep 10 x
    // 10. One before the corner, at top -3 and left -4 with size 10, keeps 6 x 7.
    EXPECT_EQ(ApplySelectionFile(*d, Write(c.bytes)), !c.refused) << c.what;
    EXPECT_EQ(Selection(*d), c.want) << c.what;
    ASSERT_EQ(boxes.Texts.size(), c.refused ? 1u : 0u) << c.what;
    if (c.refused) {
      EXPECT_EQ(boxes.Texts[0], "Invalid Selection File");
    }
  }
  qvtest::TBoxAnswerer boxes;
  // A missing file is refused with the same message.
  EXPECT_FALSE(ApplySelectionFile(*d, QString::fromStdString(qvtest::TempDir()) + "/missing.sel"));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Invalid Selection File"});
}

TEST_F(SelectionCommandsTest, TheSizeDialogAndItsCommand) {
  TResizeSel dialog("Expand Selection");
  EXPECT_EQ(dialog.windowTitle(), "Expand Selection");
  EXPECT_EQ(dialog.X1()->minimum(), 0);
  // Both spin boxes take 0 to 32768 and start at 0.
  EXPECT_EQ(dialog.X1()->maximum(), 32768);
  EXPECT_EQ(dialog.Y1()->value(), 0);
  TEditForm* d = Document(Pattern(100, 80));
  d->View().SetSelectionBounds(20, 20, 10, 10);
  d->View().SetSelection(true);
  ResizeSelectionBy(*d, 4, 2, true);
  // Expanding by 4 and 2 moves the edges of the 10 x 10 selection out to 16..33 and 18..31.
  EXPECT_EQ(Selection(*d), QRect(16, 18, 18, 14));
  ResizeSelectionBy(*d, 100, 100, false);
  // Contracting by 100 on each axis leaves one pixel at the middle: 16 + 9 = 25 and 18 + 7 = 25.
  EXPECT_EQ(Selection(*d), QRect(25, 25, 1, 1));
}

}  // namespace
}  // namespace qv
