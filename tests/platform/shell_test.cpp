/*
 * Tests the shell helpers: starting programs, turning targets into URLs, opening through the
 * desktop handler, moving files to the trash and updating the desktop's recent-files list. The
 * fixture puts a stub folder first on PATH, so programs the helpers launch are replaced by stubs
 * whose logged arguments the tests compare. FreshAccountTrash repeats the trash case with an empty
 * HOME, no XDG_DATA_HOME and a different current folder.
 */
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/recent_files.h"
#include "platform/shell.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::TestApp();
    stubs = home.root + "/bin";
    QDir().mkpath(stubs);
    // The stub folder comes first, so stubs shadow real programs of the same name while every
    // other program is still found.
    home.Set("PATH", stubs + ":" + qEnvironmentVariable("PATH"));
  }
  // Creates or overwrites path with content; the ASSERT ends only this helper on failure, not the
  // calling test.
  static void Touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  qvtest::ScopedXdgHome home;
  QString stubs;
};

TEST_F(ShellTest, ProgramsGetTheirArgumentsUntouchedByAnyShell) {
  qvtest::MakeStub(stubs, "qvbrowse");
  // The arguments hold a space, a variable, a separator, backticks, a glob and quotes; any shell
  // in between would change at least one of them in the log.
  QStringList args{"/pics/with space.png", "$HOME", "a;b", "`id`", "*", "'quoted'"};
  ASSERT_TRUE(StartProgram("qvbrowse", args));
  QStringList log = qvtest::StubLog(stubs, "qvbrowse", 1);
  ASSERT_FALSE(log.isEmpty());
  // Each logged run ends with a "--" marker, which is dropped before comparing.
  log.removeLast();
  EXPECT_EQ(log, args);
  QString error;
  EXPECT_FALSE(StartProgram("no-such-program-anywhere", {}, &error));
  // The error text names the program that could not be started.
  EXPECT_TRUE(error.contains("no-such-program-anywhere"));
}

TEST_F(ShellTest, TargetsBecomeAddressesOrAbsoluteFiles) {
  EXPECT_EQ(UrlForOpen("https://example.org/help.html"), QUrl("https://example.org/help.html"));
  EXPECT_EQ(UrlForOpen("mailto:someone@example.org").scheme(), "mailto");
  // Targets with a scheme pass through unchanged; absolute paths become file URLs.
  EXPECT_EQ(UrlForOpen("/pics/a b.png"), QUrl::fromLocalFile("/pics/a b.png"));
  QUrl relative = UrlForOpen("help/qvview.html");
  EXPECT_TRUE(relative.isLocalFile());
  // A relative path is resolved against the current folder.
  EXPECT_EQ(relative.toLocalFile(), QDir::currentPath() + "/help/qvview.html");
  // Even with a drive-letter-like prefix, the target is treated as a local file.
  EXPECT_TRUE(UrlForOpen("C:odd").isLocalFile());
}

TEST_F(ShellTest, OpeningGoesToTheDesktopHandler) {
  qvtest::MakeStub(stubs, "xdg-open");
  ASSERT_TRUE(OpenWithDesktop("https://example.org/qvviewer"));
  ASSERT_TRUE(OpenWithDesktop(home.root + "/a picture.png"));
  QStringList log = qvtest::StubLog(stubs, "xdg-open", 2);
  // Two runs, each ending with its own "--" marker.
  ASSERT_EQ(log.count("--"), 2);
  EXPECT_TRUE(log.contains("https://example.org/qvviewer"));
  // The local file reaches the handler as a fully encoded file URL, so its space is
  // percent-encoded.
  EXPECT_TRUE(log.contains(QUrl::fromLocalFile(home.root + "/a picture.png").toString(QUrl::FullyEncoded)));
  // An empty target is refused.
  EXPECT_FALSE(OpenWithDesktop(""));
}

TEST_F(ShellTest, DeletedFilesGoToTheTrash) {
  QString file = home.root + "/doomed.png";
  QString folder = home.root + "/doomed folder";
  Touch(file, "image bytes");
  QDir().mkpath(folder);
  Touch(folder + "/inside.bmp");
  QStringList failed = MoveToTrash({file, folder, home.root + "/never-existed"});
  // Only the path that never existed is reported as failed.
  EXPECT_EQ(failed, QStringList{home.root + "/never-existed"});
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(folder));
  QString trash = home.data + "/Trash";
  EXPECT_TRUE(QFile::exists(trash + "/files/doomed.png"));
  // The folder moves whole, with its contents.
  EXPECT_TRUE(QFile::exists(trash + "/files/doomed folder/inside.bmp"));
  EXPECT_TRUE(QFile::exists(trash + "/info/doomed.png.trashinfo"));
}

// A fresh account: HOME is an empty folder, XDG_DATA_HOME is unset and the current folder is
// another one. Qt alone would fall back to "files" and "info" under the current folder.
class FreshAccountTrash : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    fresh = home.root + "/fresh-home";
    elsewhere = home.root + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(fresh));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    home.Set("HOME", fresh);
    ::unsetenv("XDG_DATA_HOME");  // restored with the other variables after the test
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
  }
  // Restores the current folder so that later tests run where they started.
  void TearDown() override { QDir::setCurrent(previous); }
  QStringList ElsewhereEntries() const {
    // Hidden is included so that a stray dot-file is caught as well.
    return QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  QString fresh, elsewhere, previous;
};

TEST_F(FreshAccountTrash, TheTrashIsMadeAndTheCurrentFolderLeftAlone) {
  QString file = fresh + "/doomed.png";
  Touch(file, "image bytes");
  // An empty list of failures means every file was trashed.
  EXPECT_EQ(MoveToTrash({file}), QStringList{});
  EXPECT_FALSE(QFile::exists(file));
  // With XDG_DATA_HOME unset, the trash lives under HOME/.local/share.
  QString trash = fresh + "/.local/share/Trash";
  QFile moved(trash + "/files/doomed.png");
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "image bytes");
  QFile info(trash + "/info/doomed.png.trashinfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  QByteArray text = info.readAll();
  EXPECT_TRUE(text.startsWith("[Trash Info]\n")) << text.toStdString();
  // Path holds the absolute path percent-encoded, with its slashes kept.
  EXPECT_TRUE(text.contains("Path=" + QUrl::toPercentEncoding(file, "/"))) << text.toStdString();
  // Every folder made along the way is owner-only.
  for (const QString& folder :
       {fresh + "/.local", fresh + "/.local/share", trash, trash + "/files", trash + "/info"})
    EXPECT_EQ(qvtest::ModeOf(folder), 0700u) << folder.toStdString();
  // Nothing reached the current folder, where Qt's own fallback would have put "files" and "info".
  EXPECT_EQ(ElsewhereEntries(), QStringList{});
}

TEST_F(FreshAccountTrash, AFileThatMissesTheTrashIsPutBack) {
  // A data folder that cannot be made: Qt finds no trash for the home folder's device.
  Touch(fresh + "/.local", "not a folder");
  QString file = fresh + "/kept.png";
  Touch(file, "image bytes");
  // The file comes back as failed.
  EXPECT_EQ(MoveToTrash({file}), QStringList{file});
  QFile back(file);
  // It remains at its original path with its content unchanged.
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), "image bytes");
  EXPECT_EQ(ElsewhereEntries(), QStringList{});
}

TEST_F(ShellTest, RecentFilesAreAddedToTheDesktopList) {
  QString picture = home.root + "/holiday 1.png";
  Touch(picture);
  ASSERT_TRUE(AddToRecentDocuments(picture));
  ASSERT_TRUE(AddToRecentDocuments(picture));
  // Adding the same file twice leaves one entry.
  EXPECT_EQ(RecentDocuments(), QStringList{picture});
  // The recent-files list is readable only by its owner.
  EXPECT_EQ(qvtest::ModeOf(RecentFilesList()), 0600u);
  QFile file(RecentFilesList());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QDomDocument doc;
  ASSERT_TRUE(bool(doc.setContent(file.readAll())));
  QDomElement bookmark = doc.documentElement().firstChildElement("bookmark");
  // href holds the encoded file URL.
  EXPECT_EQ(bookmark.attribute("href"), QUrl::fromLocalFile(picture).toEncoded());
  QDomElement metadata = bookmark.firstChildElement("info").firstChildElement("metadata");
  EXPECT_EQ(metadata.firstChildElement("mime:mime-type").attribute("type"), "image/png");
  QDomElement app = metadata.firstChildElement("bookmark:applications").firstChildElement("bookmark:application");
  EXPECT_EQ(app.attribute("name"), "qvview");
  // The two adds give a count of 2 on the single application entry.
  EXPECT_EQ(app.attribute("count"), "2");
}

TEST_F(ShellTest, OtherProgramsEntriesAreKeptAndABrokenListIsLeftAlone) {
  const QByteArray foreign =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
      "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "<bookmark href=\"file:///doc/letter.odt\" added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\" "
      "visited=\"2020-01-01T00:00:00Z\"><info><metadata owner=\"http://freedesktop.org\">"
      "<mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/><bookmark:applications>"
      "<bookmark:application name=\"writer\" exec=\"'writer %u'\" modified=\"2020-01-01T00:00:00Z\" count=\"4\"/>"
      "</bookmark:applications></metadata></info></bookmark>\n</xbel>\n";
  // Seeds the list with one bookmark written by another program.
  Touch(RecentFilesList(), foreign);
  ASSERT_TRUE(AddToRecentDocuments("/doc/letter.odt"));
  ASSERT_TRUE(AddToRecentDocuments(home.root + "/b.jpg"));
  // The existing document keeps its place, and the new file follows it.
  EXPECT_EQ(RecentDocuments(), (QStringList{"/doc/letter.odt", home.root + "/b.jpg"}));
  QFile file(RecentFilesList());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  // The other program's application entry, its count and the original added time all survive the
  // rewrite.
  EXPECT_TRUE(text.contains("name=\"writer\""));
  EXPECT_TRUE(text.contains("count=\"4\""));
  EXPECT_TRUE(text.contains("added=\"2020-01-01T00:00:00Z\""));
  file.close();

  const QByteArray damaged = "<xbel><bookmark href=";  // cut short by someone else
  Touch(RecentFilesList(), damaged);
  // A list that cannot be parsed makes the add fail.
  EXPECT_FALSE(AddToRecentDocuments(home.root + "/c.png"));
  std::vector<uint8_t> after = qvtest::ReadFileBytes(RecentFilesList().toStdString());
  // The damaged file is left byte for byte as it was.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.data()), qsizetype(after.size())), damaged);
}

}  // namespace
