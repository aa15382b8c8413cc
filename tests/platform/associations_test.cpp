/*
 * Tests desktop file associations inside a qvtest::ScopedXdgHome, whose root, data and config
 * paths the expected file names and texts are built from. MimeTypeOfExtension maps extensions to
 * types. TAssociations::Apply writes a desktop entry and edits the user's mimeapps.list, and
 * IsAssociated reads that list back. TMimeAppsList parses and edits the list one key line at a
 * time. Each fixture test first creates an empty executable to act as the program, because Apply
 * refuses a program it cannot find.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/associations.h"
#include "platform/mimeapps_list.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// Eight extensions, none of which may be associated in a fresh home before the first Apply.
const QStringList kStartUpCheck{"bmp", "jpg", "gif", "png", "pcx", "dcx", "tga", "tif"};

class AssociationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name holds a space, so the Exec line must quote this path (see the check on
    // the Exec line below).
    program = home.root + "/My Apps/qvview";
    QDir().mkpath(home.root + "/My Apps");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Owner read, write and execute; an empty file is enough because nothing runs it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Gives an empty array for a missing or unreadable file, so comparisons against expected text
  // fail instead of throwing.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    // Parent directories are made first because the config directory may not exist yet in the
    // fresh home.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  qvtest::ScopedXdgHome home;
  QString program;
};

// Lookup ignores case and a leading dot (".DIB", "JPG"); unknown, empty and longer names such as
// "bmpx" map to "".
TEST(AssociationTypesTest, ExtensionsMapToTheDesktopsTypes) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {{"bmp", "image/bmp"},   {".DIB", "image/bmp"},   {"JPG", "image/jpeg"},
               {"jif", "image/jpeg"},  {"jpeg", "image/jpeg"},  {"png", "image/png"},
               {"gif", "image/gif"},   {"pcx", "image/vnd.zbrush.pcx"}, {"dcx", "image/x-dcx"},
               {"tga", "image/x-tga"}, {"tif", "image/tiff"},   {"tiff", "image/tiff"},
               {"pbm", "image/x-portable-bitmap"}, {"pgm", "image/x-portable-graymap"},
               {"ppm", "image/x-portable-pixmap"}, {"rle", "image/rle"},
               {"webp", "image/webp"}, {"heic", "image/heic"}, {"heif", "image/heif"},
               {"avif", "image/avif"},
               {"txt", ""},            {"", ""},                {"bmpx", ""}};
  for (const Case& c : cases) EXPECT_EQ(MimeTypeOfExtension(c.extension), c.type) << c.extension;
  // The table above names 20 mapped extensions, the count AssociationExtensions must return.
  EXPECT_EQ(AssociationExtensions().size(), 20);
}

TEST_F(AssociationsTest, TickedTypesBecomeOursAndReadBack) {
  TAssociations assoc(program);
  for (const QString& ext : kStartUpCheck) EXPECT_FALSE(assoc.IsAssociated(ext));
  // Apply takes extension and ticked pairs plus the Comment text; unticking png changes nothing,
  // since png was never ours.
  ASSERT_TRUE(assoc.Apply({{"bmp", true}, {"jpg", true}, {"png", false}}, "QvViewer Image"));
  EXPECT_EQ(assoc.DesktopEntryFile(), home.data + "/applications/qvview.desktop");
  EXPECT_EQ(assoc.MimeAppsFile(), home.config + "/mimeapps.list");
  EXPECT_TRUE(assoc.IsAssociated("bmp"));
  // Associations are kept per MIME type, so DIB follows bmp and jpeg follows jpg.
  EXPECT_TRUE(assoc.IsAssociated("DIB"));   // the same type
  EXPECT_TRUE(assoc.IsAssociated("jpeg"));
  EXPECT_FALSE(assoc.IsAssociated("png"));
  EXPECT_FALSE(assoc.IsAssociated("gif"));
  // Both sections get one line per ticked type, in the order ticked, each value ending in ';', and
  // a blank line separates the sections.
  EXPECT_EQ(QString::fromUtf8(Read(assoc.MimeAppsFile())),
            "[Default Applications]\nimage/bmp=qvview.desktop;\nimage/jpeg=qvview.desktop;\n\n"
            "[Added Associations]\nimage/bmp=qvview.desktop;\nimage/jpeg=qvview.desktop;\n");
}

TEST_F(AssociationsTest, TheDesktopEntryDeclaresTheClassAndQuotesTheProgram) {
  TAssociations assoc(program);
  ASSERT_TRUE(assoc.Apply({{"bmp", true}}, "QvViewer File"));
  QString text = QString::fromUtf8(Read(assoc.DesktopEntryFile()));
  // DesktopEntryText returns exactly the text Apply writes, so the later checks call it without
  // applying.
  EXPECT_EQ(text, assoc.DesktopEntryText("QvViewer File"));
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=QvViewer\n"));
  EXPECT_TRUE(text.contains("\nComment=QvViewer File\n"));
  EXPECT_TRUE(text.contains("\nExec=\"" + program + "\" %F\n"));
  // MimeType lists the types of all extensions, not just the ticked ones: only bmp is ticked, yet
  // jpeg, dcx and webp appear.
  EXPECT_TRUE(text.contains("MimeType=image/bmp;image/jpeg;image/x-portable-bitmap;"));
  EXPECT_TRUE(text.contains("image/x-dcx;"));
  EXPECT_TRUE(text.contains("image/webp;"));
  EXPECT_TRUE(text.contains("X-QvViewer-Class=QvViewer5.Image\n"));
  // Reserved characters are escaped for the quoting and again for the string value.
  QString odd = home.root + "/a$b\\c 100%";
  EXPECT_TRUE(TAssociations(odd).DesktopEntryText("d").contains(
      "Exec=\"" + home.root + "/a\\\\$b\\\\\\\\c 100%%\" %F\n"));
  // A path without spaces or reserved characters is written unquoted.
  EXPECT_TRUE(TAssociations("/usr/bin/qvview").DesktopEntryText("d").contains("Exec=/usr/bin/qvview %F\n"));
  // A line break in the path stays inside the Exec line: no key can be smuggled in.
  QString broken = TAssociations("/opt/x\nExec=/bin/evil\r\tq").DesktopEntryText("d");
  // Line feed, carriage return and tab become the two-character escapes \n, \r and \t.
  EXPECT_TRUE(broken.contains("Exec=\"/opt/x\\nExec=/bin/evil\\r\\tq\" %F\n"));
  // One Exec= is the key itself and the other is text inside the escaped path.
  EXPECT_EQ(broken.count("Exec="), 2);
  EXPECT_FALSE(broken.contains("\nExec=/bin/evil"));
  // A relative name is made absolute: the desktop starts programs from anywhere.
  QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(home.root));
  QString relative = TAssociations("bin/qvview").DesktopEntryText("d");
  // The working directory is restored right after the call, so later checks and tests run from
  // where they started.
  QDir::setCurrent(before);
  EXPECT_TRUE(relative.contains("\nExec=" + home.root + "/bin/qvview %F\n"))
      << relative.toStdString();
}

TEST_F(AssociationsTest, OtherProgramsDefaultsSurviveAndUntickingRestoresThem) {
  // The file holds a comment, an unrelated text/plain default and a Removed Associations section,
  // all of which must survive both applies.
  const QByteArray original =
      "# written by the desktop\n"
      "[Default Applications]\n"
      "image/png=gimp.desktop;\n"
      "image/gif=eog.desktop;\n"
      "text/plain=gedit.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "image/gif=eog.desktop;gimp.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "image/png=krita.desktop;\n";
  TAssociations assoc(program);
  Write(assoc.MimeAppsFile(), original);
  ASSERT_TRUE(assoc.Apply({{"png", false}, {"gif", true}, {"tga", true}}, "QvViewer Image"));
  TMimeAppsList list;
  ASSERT_TRUE(list.Load(assoc.MimeAppsFile()));
  EXPECT_EQ(list.Entries("Default Applications", "image/png"), QStringList{"gimp.desktop"});
  // Ticking puts qvview.desktop in front of the existing entries and keeps the others after it.
  EXPECT_EQ(list.Entries("Default Applications", "image/gif"), (QStringList{"qvview.desktop", "eog.desktop"}));
  EXPECT_EQ(list.Entries("Added Associations", "image/gif"),
            (QStringList{"qvview.desktop", "eog.desktop", "gimp.desktop"}));
  // png was unticked and was never ours, so gimp stays its default and the Removed section is left
  // as it was.
  EXPECT_EQ(list.Entries("Removed Associations", "image/png"), QStringList{"krita.desktop"});
  EXPECT_TRUE(assoc.IsAssociated("gif"));
  EXPECT_FALSE(assoc.IsAssociated("png"));

  // Unticking removes only what is ours; someone else's default stays.
  ASSERT_TRUE(assoc.Apply({{"png", false}, {"gif", false}, {"tga", false}}, "QvViewer Image"));
  // Unticking restores the file byte for byte, including the comment and the blank lines.
  EXPECT_EQ(Read(assoc.MimeAppsFile()), original);
}

TEST_F(AssociationsTest, NothingIsWrittenWhereNothingChanged) {
  TAssociations assoc(program);
  ASSERT_TRUE(assoc.Apply({{"png", false}, {"gif", false}}, "QvViewer Image"));
  // Unticking types that were never ours does not even create mimeapps.list.
  EXPECT_FALSE(QFile::exists(assoc.MimeAppsFile()));
  ASSERT_TRUE(assoc.Apply({{"png", true}}, "QvViewer Image"));
  QByteArray before = Read(assoc.MimeAppsFile());
  // A hand edit of ours elsewhere in the file must survive a re-apply of the same state.
  Write(assoc.MimeAppsFile(), before + "# my note\n");
  // png is already ours and gif never was, so nothing changes, the file is not rewritten, and the
  // note stays.
  ASSERT_TRUE(assoc.Apply({{"png", true}, {"gif", false}}, "QvViewer Image"));
  EXPECT_EQ(Read(assoc.MimeAppsFile()), before + "# my note\n");
}

TEST_F(AssociationsTest, DcxGetsATypeOfItsOwn) {
  TAssociations assoc(program);
  ASSERT_TRUE(assoc.Apply({{"dcx", true}}, "QvViewer Image"));
  EXPECT_TRUE(assoc.IsAssociated("dcx"));
  // dcx gets a MIME package of its own that defines image/x-dcx with a *.dcx glob.
  QByteArray package = Read(home.data + "/mime/packages/qvview-dcx.xml");
  EXPECT_TRUE(package.contains("type=\"image/x-dcx\""));
  EXPECT_TRUE(package.contains("<glob pattern=\"*.dcx\"/>"));
}

TEST_F(AssociationsTest, AMissingProgramOrAnUnreadableListWritesNothing) {
  TAssociations missing(home.root + "/nowhere/qvview");
  QString error;
  EXPECT_FALSE(missing.Apply({{"bmp", true}}, "QvViewer File", &error));
  // The error text names the full path that was looked up.
  EXPECT_EQ(error, "Error: Program not found: " + home.root + "/nowhere/qvview");
  EXPECT_FALSE(QFile::exists(missing.DesktopEntryFile()));
  EXPECT_FALSE(QFile::exists(missing.MimeAppsFile()));

  TAssociations assoc(program);
  // 2 << 20 bytes, that is 2 MiB of '#'; Apply refuses the list and leaves it at the same size.
  QByteArray huge(2 << 20, '#');
  Write(assoc.MimeAppsFile(), huge);
  EXPECT_FALSE(assoc.Apply({{"bmp", true}}, "QvViewer File", &error));
  EXPECT_FALSE(assoc.IsAssociated("bmp"));
  EXPECT_EQ(Read(assoc.MimeAppsFile()).size(), huge.size());
}

TEST(MimeAppsListTest, EditsOnlyItsLine) {
  TMimeAppsList list;
  EXPECT_TRUE(list.Entries("Default Applications", "image/png").isEmpty());
  list.SetEntries("Default Applications", "image/png", {"a.desktop"});
  list.SetEntries("Default Applications", "image/gif", {"b.desktop", "c.desktop"});
  // Keys match without regard to case: IMAGE/PNG replaces the image/png line in place, keeping
  // both its position and its lowercase key.
  list.SetEntries("Default Applications", "IMAGE/PNG", {"d.desktop"});
  EXPECT_EQ(list.Lines(), (QStringList{"[Default Applications]", "image/png=d.desktop;", "image/gif=b.desktop;c.desktop;"}));
  // An empty list removes the key's line; for a key with no line (image/tiff) nothing is added.
  list.SetEntries("Default Applications", "image/png", {});
  list.SetEntries("Default Applications", "image/tiff", {});
  EXPECT_EQ(list.Lines(), (QStringList{"[Default Applications]", "image/gif=b.desktop;c.desktop;"}));
  EXPECT_EQ(list.Entries("Default Applications", "image/gif"), (QStringList{"b.desktop", "c.desktop"}));
}

}  // namespace
