/*
 * Tests putting files on the clipboard for copying or cutting and pasting them into folders. SetUp
 * builds, in a scoped XDG home, a source tree with two files, a nested folder and a relative
 * symlink, plus an empty target. MimeDataFromFiles writes file URIs along with the GNOME and KDE
 * cut marks, and FilesFromMimeData reads them back, keeping only local files. PasteFiles copies or
 * moves each item, picks a free name instead of overwriting, and reports created and failed paths.
 * The desktop-level calls go through the application's real clipboard.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

#include "platform/file_clipboard.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

class FileClipboardTest : public ::testing::Test {
 protected:
  // Each test starts from the same tree under a fresh home root.
  void SetUp() override {
    qvtest::TestApp();
    source = home.root + "/source";
    target = home.root + "/target";
    QDir().mkpath(source + "/album/inner");
    QDir().mkpath(target);
    Write(source + "/a.png", "AAAA");
    Write(source + "/b.tar.gz", "BB");
    Write(source + "/album/inner/c.bmp", "CCC");
    // The link is relative, so a copied folder's link points into the copy rather than back at the
    // source.
    QFile::link("inner/c.bmp", source + "/album/link.bmp");
  }
  // An ASSERT failure returns from this helper only; the test goes on.
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // A missing file reads as a marker that no real content equals, so the comparison fails
    // visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Declared before source and target and built before SetUp runs, so home.root exists when SetUp
  // reads it.
  qvtest::ScopedXdgHome home;
  QString source, target;
};

TEST_F(FileClipboardTest, DataCarriesUrisAndTheDesktopsCutMarks) {
  for (TFileEffect effect : {TFileEffect::feCopy, TFileEffect::feCut}) {
    bool cut = effect == TFileEffect::feCut;
    std::unique_ptr<QMimeData> data(MimeDataFromFiles({source + "/a.png", source + "/album"}, effect));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(source + "/a.png"), QUrl::fromLocalFile(source + "/album")}));
    QByteArray gnome = data->data("x-special/gnome-copied-files");
    // The GNOME form is the word cut or copy, then one encoded URI per line.
    EXPECT_EQ(gnome, QByteArray(cut ? "cut" : "copy") + "\n" + QUrl::fromLocalFile(source + "/a.png").toEncoded() +
                         "\n" + QUrl::fromLocalFile(source + "/album").toEncoded());
    // The KDE form marks a cut with 1 and a copy with 0.
    EXPECT_EQ(data->data("application/x-kde-cutselection"), cut ? "1" : "0");
    std::optional<TClipboardFiles> files = FilesFromMimeData(data.get());
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->effect, effect);
    EXPECT_EQ(files->paths, (QStringList{source + "/a.png", source + "/album"}));
  }
}

TEST_F(FileClipboardTest, MarksOfEitherDesktopAndForeignDataAreUnderstood) {
  QMimeData kde;
  kde.setUrls({QUrl::fromLocalFile("/x/y.png"), QUrl("https://example.org/z.png")});
  kde.setData("application/x-kde-cutselection", "1");
  std::optional<TClipboardFiles> files = FilesFromMimeData(&kde);
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->effect, TFileEffect::feCut);
  // Only the local file is kept; the web URL is dropped.
  EXPECT_EQ(files->paths, QStringList{"/x/y.png"});  // only local files
  QMimeData plain;
  plain.setUrls({QUrl::fromLocalFile("/x/y.png")});
  // URIs without any cut mark are taken as a copy.
  EXPECT_EQ(FilesFromMimeData(&plain)->effect, TFileEffect::feCopy);
  QMimeData web;
  web.setUrls({QUrl("https://example.org/z.png")});
  // With no local file left there is nothing to paste, so no value.
  EXPECT_FALSE(FilesFromMimeData(&web).has_value());
  QMimeData text;
  text.setText("/x/y.png");
  EXPECT_FALSE(FilesFromMimeData(&text).has_value());
  EXPECT_FALSE(FilesFromMimeData(nullptr).has_value());
}

TEST_F(FileClipboardTest, CopyingBringsFilesAndFoldersWithTheirContents) {
  TPasteResult r = PasteFiles({{source + "/a.png", source + "/album"}, TFileEffect::feCopy}, target);
  // Only the top-level items are listed as created, not a folder's contents.
  EXPECT_EQ(r.created, (QStringList{target + "/a.png", target + "/album"}));
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(Read(target + "/a.png"), "AAAA");
  EXPECT_EQ(Read(target + "/album/inner/c.bmp"), "CCC");
  // The link stays a link, and its relative target resolves inside the copied folder.
  EXPECT_EQ(QFileInfo(target + "/album/link.bmp").symLinkTarget(), target + "/album/inner/c.bmp");
  EXPECT_EQ(Read(source + "/a.png"), "AAAA");  // a copy leaves the source
}

TEST_F(FileClipboardTest, TakenNamesAreNeverOverwritten) {
  Write(target + "/a.png", "precious");
  Write(target + "/a (copy).png", "also precious");
  TPasteResult r = PasteFiles({{source + "/a.png", source + "/b.tar.gz"}, TFileEffect::feCopy}, target);
  // a.png and "a (copy).png" are both taken, so the next free name is "a (copy 2).png".
  EXPECT_EQ(r.created, (QStringList{target + "/a (copy 2).png", target + "/b.tar.gz"}));
  EXPECT_EQ(PasteFiles({{source + "/a.png", source + "/b.tar.gz"}, TFileEffect::feCopy}, target).created,
            (QStringList{target + "/a (copy 3).png", target + "/b.tar (copy).gz"}));
  EXPECT_EQ(Read(target + "/a.png"), "precious");
  EXPECT_EQ(Read(target + "/a (copy).png"), "also precious");
  EXPECT_EQ(Read(target + "/a (copy 3).png"), "AAAA");
  // Copying into the file's own folder makes a copy beside it; so for a hidden file.
  Write(source + "/.hidden", "H");
  EXPECT_EQ(PasteFiles({{source + "/a.png", source + "/.hidden"}, TFileEffect::feCopy}, source).created,
            (QStringList{source + "/a (copy).png", source + "/.hidden (copy)"}));
}

TEST_F(FileClipboardTest, CuttingMovesAndRefusesWhatCannotBe) {
  TPasteResult r = PasteFiles(
      {{source + "/a.png", source + "/album", source + "/missing.png"}, TFileEffect::feCut}, target);
  EXPECT_EQ(r.created, (QStringList{target + "/a.png", target + "/album"}));
  EXPECT_EQ(r.failed, QStringList{source + "/missing.png"});
  EXPECT_FALSE(QFile::exists(source + "/a.png"));
  EXPECT_EQ(Read(target + "/album/inner/c.bmp"), "CCC");
  // A folder never goes into itself, and a cut within one folder changes nothing.
  TPasteResult self = PasteFiles({{target + "/album"}, TFileEffect::feCopy}, target + "/album/inner");
  EXPECT_EQ(self.failed, QStringList{target + "/album"});
  EXPECT_EQ(QDir(target + "/album/inner").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"c.bmp"});
  // Cutting a file onto its own folder creates nothing and leaves the file as it was.
  EXPECT_TRUE(PasteFiles({{target + "/a.png"}, TFileEffect::feCut}, target).created.isEmpty());
  EXPECT_EQ(Read(target + "/a.png"), "AAAA");
}

TEST_F(FileClipboardTest, TheDesktopClipboardRoundTripAndEmptiesAfterACut) {
  PutFilesOnClipboard({source + "/a.png"}, TFileEffect::feCopy);
  EXPECT_TRUE(ClipboardHasFiles());
  EXPECT_EQ(PasteFilesFromClipboard(target).created, QStringList{target + "/a.png"});
  // A copy stays on the clipboard, while pasting a cut empties it, so a second paste finds
  // nothing.
  EXPECT_TRUE(ClipboardHasFiles());  // a copy may be pasted again
  PutFilesOnClipboard({source + "/b.tar.gz"}, TFileEffect::feCut);
  EXPECT_EQ(PasteFilesFromClipboard(target).created, QStringList{target + "/b.tar.gz"});
  EXPECT_FALSE(ClipboardHasFiles());
  EXPECT_TRUE(PasteFilesFromClipboard(target).created.isEmpty());
}

}  // namespace
