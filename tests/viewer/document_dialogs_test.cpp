// The open and save dialogs with their preview, and Image Information: the file types from
// the library's formats, the save type following the name and the name following the type,
// the replace question on the final name, the preview's fitted size and lines, and the
// information fields.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "document_test_support.h"
#include "image/formats/file_format.h"
#include "image/view/file_type_filters.h"
#include "image/view/open_dialog.h"
#include "image/view/preview_loader.h"
#include "image/view/preview_panel.h"
#include "image/view/save_dialog.h"
#include "viewer/dialogs/image_info.h"

namespace qv {
namespace {

// The open list is one combined "Image files" entry, then one entry per listed reader, then "All
// files (*)". That gives the listed reader count plus 2.
TEST(FileTypes, OpenListsImageFilesEveryReaderAndAllFiles) {
  QStringList f = OpenFileFilters();
  ASSERT_GE(f.size(), 3);
  EXPECT_TRUE(f.first().startsWith("Image files (*.")) << f.first().toStdString();
  EXPECT_TRUE(f.first().contains("*.jpg") && f.first().contains("*.tif") &&
              f.first().contains("*.pcx"));
  // The combined entry holds only the extensions of readers that are listed.
  EXPECT_FALSE(f.first().contains("*.gif")) << "the GIF reader is not listed";
  EXPECT_EQ(f.last(), "All files (*)");
  EXPECT_TRUE(f.contains("BMP - Bitmap (*.bmp)"));
  EXPECT_TRUE(f.contains("PNG - Portable Network Graphics (*.png)"));
  int listed = 0;
  for (const auto& r : ReaderList()) listed += r->Listed;
  EXPECT_EQ(f.size(), listed + 2);
  // The combined entry and the all-files entry both map to an empty extension, so only a
  // single-reader entry forces one.
  EXPECT_EQ(OpenFilterExtension(0), "");
  EXPECT_EQ(OpenFilterExtension(f.indexOf("BMP - Bitmap (*.bmp)")), "bmp");
  EXPECT_EQ(OpenFilterExtension(f.size() - 1), "");
}

// The save list has no combined or all-files entry: its index i is the i-th listed writer.
TEST(FileTypes, SaveListsTheListedWritersOnly) {
  QStringList f = SaveFileFilters();
  int listed = 0;
  for (const auto& w : WriterList()) listed += w->Listed;
  EXPECT_EQ(f.size(), listed);
  EXPECT_EQ(f.first(), "BMP - Bitmap (*.bmp)");
  EXPECT_FALSE(f.join(' ').contains("Image files"));
  EXPECT_FALSE(f.join(' ').contains("*.gif"));
  for (int i = 0; i < f.size(); ++i)
    EXPECT_TRUE(f[i].endsWith("(*." + SaveFilterExtension(i) + ")")) << f[i].toStdString();
  // SaveFilterIndexOf matches the extension without regard to case, and returns -1 for a format
  // with no listed writer.
  EXPECT_EQ(SaveFilterIndexOf("PNG"), f.indexOf("PNG - Portable Network Graphics (*.png)"));
  EXPECT_EQ(SaveFilterIndexOf("pcx"), -1);
  // An index one past the end gives an empty extension rather than failing.
  EXPECT_EQ(SaveFilterExtension(f.size()), "");
}

class SaveDialog : public ::testing::Test {
 protected:
  QString dir = QString::fromStdString(qvtest::TempDir());
  // Typed returns only the name part of the first selected file, or an empty string when nothing
  // is selected.
  QString Typed(TPGSaveDialog& d) {
    QStringList s = d.selectedFiles();
    return s.isEmpty() ? QString() : QFileInfo(s.first()).fileName();
  }
};

TEST_F(SaveDialog, TypeFollowsTheNameAndTheNameFollowsTheType) {
  TPGSaveDialog d;
  d.setDirectory(dir);
  // SetFileName picks the list entry from the name's extension, so .png selects the PNG writer.
  d.SetFileName("photo.png");
  EXPECT_EQ(d.FilterExtension(d.FilterIndex()), "png");
  EXPECT_EQ(Typed(d), "photo.png");
  int tga = d.nameFilters().indexOf("TGA - Truevision Targa (*.tga)");
  ASSERT_GE(tga, 0);
  // As when the person picks the type in the list.
  d.selectNameFilter(d.nameFilters()[tga]);
  emit d.filterSelected(d.nameFilters()[tga]);
  EXPECT_EQ(Typed(d), "photo.tga");
  // A format without a writer is offered in the chosen type instead.
  d.SetFileName("scan.pcx");
  // Since pcx has no writer, the type chosen before (tga) stays and the name's extension is
  // rewritten to it.
  EXPECT_EQ(Typed(d), "scan.tga");
}

// Each dialog is set to tga through "x.tga". A typed name gets .tga appended unless its extension
// already has a writer. So "pic.pcx" and "my.photos" keep their text and gain .tga, while
// "pic.png" is left as it is.
TEST_F(SaveDialog, FinalNameGetsTheTypesExtension) {
  struct Case {
    const char* typed;
    const char* final;
  } cases[] = {{"pic", "pic.tga"},
               {"pic.png", "pic.png"},
               {"pic.pcx", "pic.pcx.tga"},
               {"my.photos", "my.photos.tga"}};
  for (const Case& c : cases) {
    TPGSaveDialog d;
    d.setDirectory(dir);
    d.SetFileName("x.tga");
    d.selectFile(QString::fromLatin1(c.typed));
    // The dialog is shown before accept, the same order the replace test below relies on to see it
    // stay open.
    d.setVisible(true);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted) << c.typed;
    EXPECT_EQ(d.FinalName(), dir + '/' + c.final) << c.typed;
  }
}

TEST_F(SaveDialog, ReplacingIsAskedOnTheFinalName) {
  QFile(dir + "/taken.png").open(QIODevice::WriteOnly);
  QStringList asked;
  bool answer = false;
  TPGSaveDialog d;
  // ConfirmReplace stands in for the question box. It records each name asked about and returns
  // the test's answer.
  d.ConfirmReplace = [&](const QString& f) {
    asked << QFileInfo(f).fileName();
    return answer;
  };
  d.setDirectory(dir);
  d.SetFileName("x.png");
  // The extension is added before the existence check, so the question is asked about taken.png,
  // not taken.
  d.selectFile("taken");  // becomes taken.png, which exists
  d.setVisible(true);
  d.accept();
  EXPECT_EQ(asked, QStringList({"taken.png"}));
  EXPECT_TRUE(d.isVisible()) << "No keeps the dialog open";
  // A refused replace leaves FinalName empty, so a caller cannot mistake it for a chosen name.
  EXPECT_TRUE(d.FinalName().isEmpty());
  answer = true;
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.FinalName(), dir + "/taken.png");
  asked.clear();
  TPGSaveDialog fresh;
  fresh.ConfirmReplace = [&](const QString& f) {
    asked << f;
    return true;
  };
  fresh.setDirectory(dir);
  fresh.SetFileName("new.png");
  fresh.setVisible(true);
  fresh.accept();
  // Only a final name that already exists on disk triggers the question.
  EXPECT_TRUE(asked.isEmpty()) << "a new name is not asked about";
}

// FitPreviewSize scales the picture down to fit the room and keeps its aspect ratio. It never
// enlarges: 60x40 stays 60x40 in 100x80. For 4000x3000 in 180x166, the width gives 180/4000 =
// 0.045, and 3000 * 0.045 = 135 fits under 166, so the result is 180x135. A very thin picture
// keeps at least 1 pixel across.
TEST(Preview, FittedSizes) {
  struct Case {
    QSize picture, room, fit;
  } cases[] = {
      {{50, 200}, {100, 80}, {20, 80}},       {{200, 50}, {100, 80}, {100, 25}},
      {{60, 40}, {100, 80}, {60, 40}},        {{100, 80}, {100, 80}, {100, 80}},
      {{10000, 1}, {100, 80}, {100, 1}},      {{1, 10000}, {100, 80}, {1, 80}},
      {{4000, 3000}, {180, 166}, {180, 135}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPreviewSize(c.picture, c.room), c.fit)
        << c.picture.width() << "x" << c.picture.height();
}

// The result is always four lines: format, sub-format, a blank line, and the size line. A missing
// sub-format leaves its line empty instead of moving the size up. An image count is added after a
// comma.
TEST(Preview, InfoLinesKeepTheirPlaceAndCountImages) {
  TFileInfo info;
  info.FormatName = "Portable Network Graphics";
  info.Info.Width = 640;
  info.Info.Height = 480;
  info.Info.Colors = "16 Million";
  info.Info.BitCount = 24;
  EXPECT_EQ(PreviewInfoLines(info),
            QStringList({"Portable Network Graphics", "", "", "640x480x16 Million 24 bit"}));
  info.Info.SubFormat = "Interlaced";
  info.Info.ImageCount = 3;
  EXPECT_EQ(PreviewInfoLines(info), QStringList({"Portable Network Graphics", "Interlaced", "",
                                                 "640x480x16 Million 24 bit, 3"}));
}

// What a loader posted, in order.
struct TLoaderLog {
  // Each InfoReady adds one entry to both valid and lines, so the two lists stay the same length
  // and in arrival order.
  explicit TLoaderLog(TPreviewLoader& loader) {
    QObject::connect(&loader, &TPreviewLoader::InfoReady,
                     [this](const QString&, bool ok, const QStringList& l) {
                       valid << ok;
                       lines << l;
                     });
    QObject::connect(&loader, &TPreviewLoader::PictureReady,
                     [this](const QString&, const QImage& p) { pictures << p; });
  }
  QList<bool> valid;
  QList<QStringList> lines;
  QList<QImage> pictures;
};

TEST(Preview, LoaderDeliversInformationThenAFittedPicture) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  auto g = qvtest::Gradient(400, 100);
  g->SaveToFile((dir + "/wide.jpg").toStdString());
  TPreviewLoader loader;
  TLoaderLog log(loader);
  loader.Start(dir + "/wide.jpg", QSize(180, 166));
  // Waiting for the picture alone is enough to check the order: information must already have
  // arrived, exactly once.
  ASSERT_TRUE(qvtest::ProcessUntil([&] { return log.pictures.size() == 1; }));
  ASSERT_EQ(log.valid.size(), 1);
  EXPECT_TRUE(log.valid[0]);
  QStringList lines = log.lines[0];
  EXPECT_EQ(lines.first(), "JPEG (JFIF compliant)");
  EXPECT_EQ(lines.last(), "400x100x16.7M 24 bit");
  // The 400x100 picture fits the 180-pixel width at 0.45, which gives 180x45.
  EXPECT_EQ(log.pictures[0].size(), QSize(180, 45));
}

TEST(Preview, UnknownFilesShowNothingAndStartingAgainDropsTheOldFile) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  QFile junk(dir + "/junk.png");
  junk.open(QIODevice::WriteOnly);
  // The content is unreadable despite the .png name, so InfoReady reports false and the waiting
  // stops there.
  junk.write("not a picture at all");
  junk.close();
  auto g = qvtest::Gradient(30, 20);
  g->SaveToFile((dir + "/small.png").toStdString());
  TPreviewLoader loader;
  TLoaderLog log(loader);
  loader.Start(dir + "/junk.png", QSize(100, 100));
  ASSERT_TRUE(qvtest::ProcessUntil([&] { return log.valid.size() == 1; }));
  EXPECT_FALSE(log.valid[0]);
  loader.Start(dir + "/small.png", QSize(100, 100));
  // The two Starts are made back to back with no events handled in between, so the first one's
  // work is still pending when the second replaces it.
  loader.Start(dir + "/small.png", QSize(100, 100));
  ASSERT_TRUE(qvtest::ProcessUntil([&] { return log.pictures.size() >= 1; }));
  // These extra event rounds give any late result from the first Start a chance to arrive before
  // the count is checked.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(log.pictures.size(), 1) << "the first start's results are dropped";
  EXPECT_EQ(log.pictures[0].size(), QSize(30, 20)) << "a small picture keeps its size";
}

TEST(Preview, PanelWaitsForTheSelectionToRest) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  for (int i = 0; i < 10; ++i)
    qvtest::Gradient(20 + i, 20)
        ->SaveToFile((dir + QStringLiteral("/f%1.bmp").arg(i)).toStdString());
  TPreviewPanel panel;
  int shown = 0;
  QObject::connect(&panel, &TPreviewPanel::PictureShown, [&] { ++shown; });
  QElapsedTimer clock;
  clock.start();
  // Ten files are set without handling events. The panel reads only after the selection has
  // rested, at least 150 ms here, so exactly one picture is shown.
  for (int i = 0; i < 10; ++i) panel.SetFile(dir + QStringLiteral("/f%1.bmp").arg(i));
  ASSERT_TRUE(qvtest::ProcessUntil([&] { return shown == 1; }));
  EXPECT_GE(clock.elapsed(), 150);
  // File i is 20+i pixels wide, so width 29 shows that the tenth file was the one read.
  EXPECT_EQ(panel.Picture().width(), 29) << "only the last file is read";
  EXPECT_EQ(panel.InfoLines().last(), "29x20x16.7M 24 bit");
  // The clearing is checked with no event processing, so it happens within SetFile itself.
  panel.SetFile(dir);  // a folder clears it
  EXPECT_TRUE(panel.Picture().isNull());
  EXPECT_TRUE(panel.InfoLines().isEmpty());
}

TEST(ImageInfo, FieldsOfAFileAndOfNothingSaved) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  QString file = dir + "/pic.png";
  qvtest::Gradient(64, 48)->SaveToFile(file.toStdString());
  TImageInfoValues v = ImageInfoValues(file, false);
  // Field 0 is the path as ShortenPath gives it, at most 25 characters.
  EXPECT_LE(v[0].size(), 25);
  EXPECT_TRUE(v[0].endsWith("pic.png")) << v[0].toStdString();
  EXPECT_EQ(v[1], "Yes");
  EXPECT_EQ(v[2], "Portable Network Graphics");
  EXPECT_EQ(v[5], "64");
  EXPECT_EQ(v[6], "48");
  EXPECT_EQ(v[8], "24");
  EXPECT_EQ(v[9], "1");
  EXPECT_EQ(v[10], "No");
  // Field 10 follows the second argument.
  EXPECT_EQ(ImageInfoValues(file, true)[10], "Yes");
  TImageInfoValues none = ImageInfoValues(QString(), true);
  // With no file name, each of the first ten fields reads "<Not Saved>", and field 10 still
  // follows the argument.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(none[i], "<Not Saved>") << kImageInfoCaptions[i];
  EXPECT_EQ(none[10], "Yes");
  // A name that does not exist on disk also gives "<Not Saved>" in field 10 when the argument is
  // false.
  EXPECT_EQ(ImageInfoValues(dir + "/gone.png", false)[10], "<Not Saved>");
  TImgInfo dialog(v);
  EXPECT_EQ(dialog.windowTitle(), "Image Information");
  EXPECT_EQ(dialog.Value(2), "Portable Network Graphics");
}

// ShortenPath keeps the file name and as many trailing folders as fit, behind "/..." or "...". For
// "/home/someone/holiday2024xx/cat.png", "/.../holiday2024xx/cat.png" would be 26 characters, so
// the slash is dropped to reach exactly 25. A name alone that is over 25 characters is cut to 22
// characters plus "...". A relative path never gains a leading slash.
TEST(ImageInfo, ShortenedPaths) {
  struct Case {
    const char* path;
    const char* shortened;
  } cases[] = {
      {"/a/b.png", "/a/b.png"},
      {"/home/someone/pictures/holiday/cat.png", "/.../holiday/cat.png"},
      {"/home/someone/pictures/holiday2024/cat.png", "/.../holiday2024/cat.png"},
      {"/home/someone/holiday2024xx/cat.png", ".../holiday2024xx/cat.png"},
      {"/home/someone/averyveryverylongname.png", "averyveryverylongname.png"},
      {"/home/averyveryverylongername.png", "averyveryverylongernam..."},
      {"relative/folder/deeper/file.png", ".../deeper/file.png"},
  };
  for (const Case& c : cases) {
    QString s = ShortenPath(QString::fromLatin1(c.path), 25);
    EXPECT_EQ(s, QString::fromLatin1(c.shortened)) << c.path;
    EXPECT_LE(s.size(), 25);
  }
}

}  // namespace
}  // namespace qv
