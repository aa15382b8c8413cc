// The clipboard commands on Qt's offscreen clipboard: what Copy puts there and when it is
// encoded, Paste as a new image, Paste into the selection (corner, size, clipping, colour
// resolution), the empty clipboard, and emptying it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "edit_test_support.h"
#include "platform/clipboard.h"
#include "platform/qimage_bridge.h"
#include "viewer/edit/clipboard_commands.h"
#include "viewer/edit/clipboard_image.h"
#include "viewer/edit/undo_raster.h"

namespace qv {
namespace {

using qvtest::Copy;
using qvtest::Pattern;
using qvtest::SamePicture;

// The clipboard is cleared before each test, so nothing left by an earlier test can satisfy its
// checks.
class ClipboardTest : public qvtest::EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    QGuiApplication::clipboard()->clear();
  }
  void Put(TPixelGraphic& g) { CopyGraphicToClipboard(g); }
  // What another program reading "image/png" gets.
  std::unique_ptr<TPixelGraphic> PngOnClipboard() {
    // This decodes only the image/png data and converts it to 24-bit RGB before it is made into a
    // graphic. The result is null when that data does not decode.
    QImage image =
        QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG");
    if (image.isNull()) return nullptr;
    auto g = std::make_unique<TPixelGraphic>();
    GraphicFromImage(image.convertToFormat(QImage::Format_RGB888), *g);
    return g;
  }
  void Select(TEditForm& d, int l, int t, int w, int h) {
    d.View().SetSelectionBounds(l, t, w, h);
    d.View().SetSelection(true);
  }
};

TEST_F(ClipboardTest, CopyTakesTheSelectionElseTheWholePicture) {
  TEditForm* d = Document(Pattern(60, 40));
  Select(*d, 10, 5, 20, 15);
  CopyToClipboard(*d);
  auto png = PngOnClipboard();
  ASSERT_TRUE(png);
  // The expected pixels are the selected area cut from the raster of the shown picture.
  auto expected = ExtractArea(RasterOf(Shown(*d)), 3, {10, 5, 20, 15});
  EXPECT_TRUE(SamePicture(*png, *expected));
  // A selection reaching past the picture gives the part on it.
  Select(*d, 50, 30, 40, 40);
  CopyToClipboard(*d);
  png = PngOnClipboard();
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), 10);
  EXPECT_EQ(png->Height(), 10);
  d->View().SetSelection(false);
  CopyToClipboard(*d);
  png = PngOnClipboard();
  ASSERT_TRUE(png);
  EXPECT_TRUE(SamePicture(*png, Shown(*d)));
}

TEST_F(ClipboardTest, ThePngIsMadeOnlyWhenAskedForAndOnlyOnce) {
  TEditForm* d = Document(Pattern(30, 20));
  CopyToClipboard(*d);
  auto* data = qobject_cast<const TImageMimeData*>(QGuiApplication::clipboard()->mimeData());
  ASSERT_NE(data, nullptr);
  // Copy puts no bytes there. Each format is encoded on its first request and then cached, which
  // the Encodings count shows: 0, then 1 after two PNG requests, then 2 after the BMP.
  EXPECT_EQ(data->Encodings(), 0);
  EXPECT_TRUE(data->formats().contains("image/png"));
  EXPECT_TRUE(data->formats().contains("image/bmp"));
  QByteArray first = data->data("image/png");
  QByteArray again = data->data("image/png");
  EXPECT_EQ(data->Encodings(), 1);
  EXPECT_EQ(first, again);
  // The BMP is the library's own, pixel for pixel.
  QByteArray bmp = data->data("image/bmp");
  EXPECT_EQ(data->Encodings(), 2);
  TPixelGraphic fromBmp;
  qvtest::LoadBytes(fromBmp, std::vector<uint8_t>(bmp.begin(), bmp.end()), "bmp");
  EXPECT_TRUE(SamePicture(fromBmp, Shown(*d)));
}

TEST_F(ClipboardTest, PasteAsNewImageMakesAModifiedUntitledWindow) {
  auto picture = Pattern(25, 17, 2);
  Put(*picture);
  const int before = int(frame->Documents().size());
  // The pasted picture opens in a new window. It is untitled and modified, and it has no undo
  // history, so the paste cannot be undone into an empty picture.
  TEditForm* pasted = PasteAsNewImage(*frame, frame.get());
  ASSERT_NE(pasted, nullptr);
  Settle(*pasted);
  EXPECT_EQ(int(frame->Documents().size()), before + 1);
  EXPECT_TRUE(pasted->Caption().startsWith("Untitled"));
  EXPECT_TRUE(pasted->Modified());
  EXPECT_TRUE(SamePicture(Shown(*pasted), *picture));
  EXPECT_FALSE(pasted->History().CanUndo());
}

TEST_F(ClipboardTest, PasteWithNothingOnTheClipboardSaysSoAndMakesNothing) {
  QGuiApplication::clipboard()->setText("words, not a picture");
  // Text does not count as an image. The answerer records each message box: one here, and a second
  // one for the paste into the selection.
  qvtest::TBoxAnswerer boxes;
  const int before = int(frame->Documents().size());
  EXPECT_EQ(PasteAsNewImage(*frame, frame.get()), nullptr);
  EXPECT_EQ(int(frame->Documents().size()), before);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("no image"), std::string::npos) << boxes.Texts[0];
  TEditForm* d = Document(Pattern(20, 20));
  EXPECT_FALSE(PasteIntoSelection(*d));
  EXPECT_EQ(boxes.Texts.size(), 2u);
  EXPECT_FALSE(d->Modified());
}

TEST_F(ClipboardTest, PasteIntoSelectionComposesAtTheCornerAndTakesThePastedSize) {
  auto target = Pattern(100, 100, 3, 1);
  TEditForm* d = Document(Copy(*target));
  // The selection is larger than the piece. Only its corner is used, and afterwards the selection
  // takes the pasted size of 40 x 30.
  Select(*d, 10, 10, 100, 100);
  auto piece = Pattern(40, 30, 3, 7);
  Put(*piece);
  ASSERT_TRUE(PasteIntoSelection(*d));
  Settle(*d);
  TPGImage& v = d->View();
  EXPECT_EQ(QRect(v.SelectionLeft(), v.SelectionTop(), v.SelectionWidth(), v.SelectionHeight()),
            QRect(10, 10, 40, 30));
  TPixelGraphic& shown = Shown(*d);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      bool inside = x >= 10 && x < 50 && y >= 10 && y < 40;
      ASSERT_EQ(shown.GetPixel(x, y),
                inside ? piece->GetPixel(x - 10, y - 10) : target->GetPixel(x, y))
          << x << "," << y;
    }
  EXPECT_TRUE(d->Modified());
  // The paste is one undoable step, and undoing it restores the whole target picture.
  Undo(*d);
  EXPECT_TRUE(SamePicture(Shown(*d), *target));
}

TEST_F(ClipboardTest, PasteIntoSelectionNearTheEdgeIsClippedAndConvertedToThePicturesColours) {
  auto target = Pattern(50, 40, 2);  // 256 web-safe colours
  TEditForm* d = Document(Copy(*target));
  Select(*d, 45, 38, 3, 3);
  auto piece = std::make_unique<TPixelGraphic>();
  // The pure green chosen here is a web-safe colour, so after conversion to the picture's palette
  // it comes back exactly.
  piece->SetSize(20, 20, 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) piece->SetPixelColor(x, y, RGB(0, 0xFF, 0));
  Put(*piece);
  ASSERT_TRUE(PasteIntoSelection(*d));
  Settle(*d);
  TPGImage& v = d->View();
  // Starting at (45, 38) on the 50 x 40 picture, only 5 x 2 pixels of the 20 x 20 piece fit, and
  // the selection is clipped to that.
  EXPECT_EQ(QRect(v.SelectionLeft(), v.SelectionTop(), v.SelectionWidth(), v.SelectionHeight()),
            QRect(45, 38, 5, 2));
  TPixelGraphic& shown = Shown(*d);
  EXPECT_EQ(shown.BitCountNum(), 2);
  EXPECT_EQ(shown.GetPixelColor(49, 39), RGB(0, 0xFF, 0));
  EXPECT_EQ(shown.GetPixel(44, 39), target->GetPixel(44, 39));
  // A selection whose corner lies off the picture still gives at least one pixel on it.
  Select(*d, 80, 90, 5, 5);
  ASSERT_TRUE(PasteIntoSelection(*d));
  Settle(*d);
  // A corner off the picture is pulled back to the last pixel, (49, 39), which leaves a 1 x 1
  // paste.
  EXPECT_EQ(QRect(v.SelectionLeft(), v.SelectionTop(), v.SelectionWidth(), v.SelectionHeight()),
            QRect(49, 39, 1, 1));
}

TEST_F(ClipboardTest, EmptyingTheClipboardRemovesOnlyAPicture) {
  QGuiApplication::clipboard()->setText("keep me");
  // Text on the clipboard survives, because emptying removes only a picture.
  EmptyClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep me");
  auto picture = Pattern(8, 8);
  Put(*picture);
  EXPECT_TRUE(ClipboardHasBitmap());
  EmptyClipboard();
  EXPECT_FALSE(ClipboardHasBitmap());
}

TEST_F(ClipboardTest, ThePresenceFollowsTheClipboard) {
  TClipboardPresence presence;
  auto picture = Pattern(8, 8);
  Put(*picture);
  // The presence object learns of clipboard changes asynchronously, so the test polls instead of
  // checking once.
  EXPECT_TRUE(qvtest::WaitFor([&] { return presence.HasImage(); }));
  QGuiApplication::clipboard()->setText("text");
  EXPECT_TRUE(qvtest::WaitFor([&] { return !presence.HasImage(); }));
}

}  // namespace
}  // namespace qv
