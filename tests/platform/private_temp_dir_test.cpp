#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "platform/private_temp_dir.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// A uid other than the test's own, used with chown only when running as root.
constexpr uid_t kNobody = 65534;

class PrivateTempDirTest : public ::testing::Test {
 protected:
  qvtest::ScopedXdgHome home;

  // An ASSERT inside a helper returns only from the helper, so the test goes on after a failed
  // open.
  static void Touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // Images match when size, depth and every pixel colour agree.
  static bool SameImage(TPixelGraphic& a, TPixelGraphic& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) return false;
    return true;
  }
};

// A relative XDG_RUNTIME_DIR is ignored, and so is one whose mode lets others in. The last Set
// restores the same absolute path, so only the mode differs from the first check.
TEST_F(PrivateTempDirTest, LivesInTheRuntimeFolderElseInAPrivateTempFolder) {
  EXPECT_EQ(TPrivateTempDir::DefaultPath(), home.runtime + "/QvViewer");
  home.Set("XDG_RUNTIME_DIR", "relative/path");
  EXPECT_EQ(TPrivateTempDir::DefaultPath(), home.temp + "/QvViewer-" + QString::number(::geteuid()));
  // A runtime folder others may enter is no runtime folder.
  ASSERT_EQ(::chmod(QFile::encodeName(home.runtime).constData(), 0755), 0);
  home.Set("XDG_RUNTIME_DIR", home.runtime);
  EXPECT_EQ(TPrivateTempDir::DefaultPath(), home.temp + "/QvViewer-" + QString::number(::geteuid()));
}

// A second Prepare on an existing folder must bring mode 0777 back to 0700, not just accept the
// folder.
TEST_F(PrivateTempDirTest, PrepareMakesAPrivateFolderAndTightensOurOwn) {
  TPrivateTempDir dir;
  ASSERT_TRUE(dir.Prepare());
  EXPECT_EQ(qvtest::ModeOf(dir.Path()), 0700u);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0777), 0);
  ASSERT_TRUE(dir.Prepare());
  EXPECT_EQ(qvtest::ModeOf(dir.Path()), 0700u);
}

// The link points at a folder outside the home. The planted folder staying empty proves Prepare
// created nothing through the link. The root-only case runs last, so the skip comes after the
// other checks.
TEST_F(PrivateTempDirTest, PrepareRefusesLinksFilesAndFoldersOfOthers) {
  QString planted = home.root + "/planted";
  ASSERT_TRUE(QDir().mkpath(planted));
  ASSERT_TRUE(QFile::link(planted, home.temp + "/link"));
  Touch(home.temp + "/file");
  for (const char* name : {"link", "file"}) {
    QString error;
    EXPECT_FALSE(TPrivateTempDir(home.temp + "/" + name).Prepare(&error)) << name;
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_TRUE(QDir(planted).isEmpty());
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  QString foreign = home.temp + "/foreign";
  ASSERT_TRUE(QDir().mkpath(foreign));
  ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kNobody, kNobody), 0);
  EXPECT_FALSE(TPrivateTempDir(foreign).Prepare());
}

// StateFileName(4711, 0) gives Path()/4711_0.tmp. The file is created with mode 0600, and loading
// it gives back the same pixels.
TEST_F(PrivateTempDirTest, StatesRoundTripInFilesOnlyWeCanRead) {
  TPrivateTempDir dir;
  ASSERT_TRUE(dir.Prepare());
  TPixelGraphic image, back;
  image.SetSize(13, 7, 3);
  qvtest::FillPattern(image, 5);
  QString name = dir.StateFileName(4711, 0);
  EXPECT_EQ(name, dir.Path() + "/4711_0.tmp");
  dir.SaveState(image, name);
  EXPECT_EQ(qvtest::ModeOf(name), 0600u);
  dir.LoadState(back, name);
  EXPECT_TRUE(SameImage(image, back));
}

// Saving over an existing file throws and leaves its 8 bytes ("precious") intact. A link is
// refused for both save and load, and the 9-byte target outside the folder is left unchanged.
TEST_F(PrivateTempDirTest, SavingNeverOverwritesNorFollowsALink) {
  TPrivateTempDir dir;
  ASSERT_TRUE(dir.Prepare());
  TPixelGraphic image;
  image.SetSize(4, 4, 3);
  QString existing = dir.StateFileName(1, 0);
  Touch(existing, "precious");
  EXPECT_THROW(dir.SaveState(image, existing), EStreamError);
  EXPECT_EQ(qvtest::ReadFileBytes(existing.toStdString()).size(), 8u);

  QString outside = home.root + "/outside";
  Touch(outside, "untouched");
  QString link = dir.StateFileName(1, 1);
  ASSERT_TRUE(QFile::link(outside, link));
  EXPECT_THROW(dir.SaveState(image, link), EStreamError);
  EXPECT_THROW(dir.LoadState(image, link), EStreamError);
  EXPECT_EQ(qvtest::ReadFileBytes(outside.toStdString()).size(), 9u);
}

// Only the three regular state files are deleted. The link, the folder named like a state file,
// names that fail the pattern and, under root, another user's file all stay. StateFiles sorts by
// name, so "12_3.tmp" comes before "7_0.tmp".
TEST_F(PrivateTempDirTest, CleanUpDeletesOnlyOurStateFiles) {
  TPrivateTempDir dir;
  ASSERT_TRUE(dir.Prepare());
  TPixelGraphic image;
  image.SetSize(2, 2, 3);
  dir.SaveState(image, dir.StateFileName(7, 0));
  dir.SaveState(image, dir.StateFileName(7, 1));
  dir.SaveState(image, dir.StateFileName(12, 3));
  QString outside = home.root + "/victim.tmp";
  Touch(outside);
  ASSERT_TRUE(QFile::link(outside, dir.Path() + "/9_9.tmp"));
  ASSERT_TRUE(QDir().mkpath(dir.Path() + "/8_8.tmp"));
  const char* others[] = {"notes.txt", "a_1.tmp", "1_1.tmp.bak", "1_1.TMP", "_1.tmp"};
  for (const char* other : others) Touch(dir.Path() + "/" + other);
  bool foreign = ::geteuid() == 0;
  if (foreign) {
    Touch(dir.Path() + "/5_5.tmp");
    ASSERT_EQ(::chown(QFile::encodeName(dir.Path() + "/5_5.tmp").constData(), kNobody, kNobody), 0);
  }

  EXPECT_EQ(dir.StateFiles(), (QStringList{dir.StateFileName(12, 3), dir.StateFileName(7, 0),
                                            dir.StateFileName(7, 1)}));
  EXPECT_EQ(dir.CleanUp(), 3);
  EXPECT_TRUE(dir.StateFiles().isEmpty());
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFileInfo(dir.Path() + "/9_9.tmp").isSymLink());
  EXPECT_TRUE(QFileInfo(dir.Path() + "/8_8.tmp").isDir());
  for (const char* other : others) EXPECT_TRUE(QFile::exists(dir.Path() + "/" + other)) << other;
  if (foreign) {
    EXPECT_TRUE(QFile::exists(dir.Path() + "/5_5.tmp"));
  }
}

// A name must be digits, an underscore, digits and exactly ".tmp" in lower case, with nothing
// before or after.
TEST(StateFileNameTest, OnlyDocumentAndIndexNamesCount) {
  for (const char* name : {"0_0.tmp", "123456789_42.tmp"}) EXPECT_TRUE(TPrivateTempDir::IsStateFileName(name));
  for (const char* name : {"x.tmp", "1_.tmp", "_1.tmp", "1-1.tmp", "1_1.tmp ", "1_1.TMP", "a1_1.tmp", ""})
    EXPECT_FALSE(TPrivateTempDir::IsStateFileName(name)) << name;
}

}  // namespace
