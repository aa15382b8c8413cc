// Writing pictures whole or not at all, and the rules of Save: in place or through Save As,
// and when a colour conversion must be asked about first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document_test_support.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "viewer/document/atomic_save.h"
#include "viewer/document/save_rules.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Gradient;

// Hidden files are listed too, so a leftover temporary file from a save would show up in the
// comparisons.
QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(AtomicSave, WritesTheFormatOfTheNameAndLeavesNothingElse) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  auto g = Gradient(40, 30);
  // The writer is chosen from each name's extension, and reading the file back must give the same
  // pixels.
  for (const char* name : {"a.png", "b.bmp", "c.tif", "d.ppm"}) {
    std::string path = (dir + '/' + name).toStdString();
    SaveGraphicAtomically(*g, path);
    TPixelGraphic back;
    back.LoadFromFile(path);
    EXPECT_EQ(Difference(back, *g), "") << name;
  }
  EXPECT_EQ(Entries(dir), QStringList({"a.png", "b.bmp", "c.tif", "d.ppm"}));
}

TEST(AtomicSave, FailureKeepsTheOldFileWhole) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  std::string path = (dir + "/keep.png").toStdString();
  auto old = Gradient(10, 10);
  SaveGraphicAtomically(*old, path);
  auto before = qvtest::ReadFileBytes(path);
  // A picture the PBM writer cannot take without asking, with the question refused.
  auto g = Gradient(12, 12);
  // pgwaRaise makes the writer throw instead of converting. The explicit "pbm" selects the writer
  // regardless of the .png name.
  g->SaveColorResWarningAction = pgwaRaise;
  EXPECT_ANY_THROW(SaveGraphicAtomically(*g, path, {}, "pbm"));
  EXPECT_EQ(qvtest::ReadFileBytes(path), before);
  // An extension without a writer.
  EXPECT_ANY_THROW(SaveGraphicAtomically(*g, (dir + "/x.pcx").toStdString()));
  // Neither failure may leave a partly written or temporary file beside keep.png.
  EXPECT_EQ(Entries(dir), QStringList({"keep.png"}));
}

TEST(AtomicSave, CancelledSaveNeverReplacesTheTarget) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  std::string path = (dir + "/pic.bmp").toStdString();
  auto old = Gradient(10, 10);
  SaveGraphicAtomically(*old, path);
  auto before = qvtest::ReadFileBytes(path);
  auto g = Gradient(50, 50);
  // A cancel callback that returns true ends the save with ESaveCanceled before the old file is
  // touched.
  EXPECT_THROW(SaveGraphicAtomically(*g, path, [] { return true; }), ESaveCanceled);
  EXPECT_EQ(qvtest::ReadFileBytes(path), before);
  EXPECT_EQ(Entries(dir), QStringList({"pic.bmp"}));
}

TEST(AtomicSave, UnwritableFolderIsAnErrorNotACrash) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  QString dir = QString::fromStdString(qvtest::TempDir());
  ::chmod(QFile::encodeName(dir).constData(), 0500);
  auto g = Gradient(4, 4);
  EXPECT_THROW(SaveGraphicAtomically(*g, (dir + "/x.png").toStdString()), EStreamError);
  ::chmod(QFile::encodeName(dir).constData(), 0700);
}

TEST(AtomicSave, ReplacingKeepsPermissionsAndLinks) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  QString real = dir + "/real.png", link = dir + "/link.png";
  auto g = Gradient(8, 8);
  SaveGraphicAtomically(*g, real.toStdString());
  ::chmod(QFile::encodeName(real).constData(), 0640);
  ASSERT_TRUE(QFile::link(real, link));
  auto h = Gradient(9, 9);
  // Saving through the link must replace the target's contents while keeping the link itself and
  // the target's 0640 mode.
  SaveGraphicAtomically(*h, link.toStdString());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(qvtest::ModeOf(real), 0640u);
  TPixelGraphic back;
  back.LoadFromFile(real.toStdString());
  EXPECT_EQ(back.Width(), 9);
}

// The extension match ignores case. A name with no extension or with an extension outside the set,
// and also "a.gif.png", gives false.
TEST(SaveRules, InPlaceOnlyForNamedModifiedWritableFiles) {
  struct Case {
    const char* name;
    bool modified, inPlace;
  } cases[] = {
      {"/p/a.png", true, true},   {"/p/a.png", false, false}, {"", true, false},
      {"/p/a.JPG", true, true},   {"/p/a.jpeg", true, true},  {"/p/a.tiff", true, true},
      {"/p/a.gif", true, false},  {"/p/a.pcx", true, false},  {"/p/a.rle", true, false},
      {"/p/a.heic", true, false}, {"/p/noext", true, false},  {"/p/a.gif.png", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SavesInPlace(QString::fromLatin1(c.name), c.modified), c.inPlace) << c.name;
}

TEST(SaveRules, ConversionIsAskedOnlyWhenTheWriterNeedsIt) {
  auto rgb = Gradient(4, 4);
  EXPECT_FALSE(ConversionQuestion(*rgb, "png").needed());
  EXPECT_FALSE(ConversionQuestion(*rgb, "jpg").needed());
  EXPECT_FALSE(ConversionQuestion(*rgb, "pcx").needed());  // no writer: the save says so
  // The extension is matched without regard to case. The question's caption and text both name the
  // target format.
  TConversionQuestion q = ConversionQuestion(*rgb, "PBM");
  ASSERT_TRUE(q.needed());
  EXPECT_TRUE(q.caption.startsWith("Portable Bitmap")) << q.caption.toStdString();
  EXPECT_TRUE(q.text.contains("Portable Bitmap")) << q.text.toStdString();
  auto grey = qvtest::PalettePicture(4, 4, 2);
  // An 8-bit palette picture needs converting for the PPM writer, while the 24-bit gradient does
  // not.
  EXPECT_TRUE(ConversionQuestion(*grey, "ppm").needed());
}

}  // namespace
}  // namespace qv
