// The frame's pieces that decide things on their own: which arguments name files, what
// the recent-files list keeps, which dropped names open, how windows tile, and what
// stored preferences are trusted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../platform/platform_test_env.h"
#include "platform/settings_store.h"
#include "viewer/app/command_line.h"
#include "viewer/app/preferences.h"
#include "viewer/frame/drop_rules.h"
#include "viewer/frame/mru_list.h"
#include "viewer/frame/window_arrangement.h"

namespace qv {
namespace {

// Creates an empty file; on failure, the ASSERT inside a void helper ends only the helper, not the
// test.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(CommandLine, EachArgumentIsAFileMadeAbsoluteWhereItWasTyped) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  Touch(dir + "/a.png");
  Touch(dir + "/b.png");
  // Relative names are resolved against the folder passed, where they were typed, while an
  // absolute name ignores that folder.
  EXPECT_EQ(FilesFromArguments({"a.png", "b.png"}, dir), QStringList({dir + "/a.png", dir + "/b.png"}));
  EXPECT_EQ(FilesFromArguments({dir + "/a.png"}, "/elsewhere"), QStringList({dir + "/a.png"}));
  EXPECT_TRUE(FilesFromArguments({}, dir).isEmpty());
}

TEST(CommandLine, JoinsOnlyWhenTheJoinedNameIsTheOnlyFile) {
  QString dir = QString::fromStdString(qvtest::TempDir());
  QDir().mkpath(dir + "/my pics");
  Touch(dir + "/my pics/cat 1.png");
  // An unquoted path with blanks arrives as one name...
  EXPECT_EQ(FilesFromArguments({"my", "pics/cat", "1.png"}, dir), QStringList({dir + "/my pics/cat 1.png"}));
  // ...but separate names that exist stay separate, and missing ones stay as given.
  Touch(dir + "/my");
  // The joined "my pics/cat 1.png" is no longer the only file now that "my" exists too, so nothing
  // is joined.
  EXPECT_EQ(FilesFromArguments({"my", "pics/cat", "1.png"}, dir),
            QStringList({dir + "/my", dir + "/pics/cat", dir + "/1.png"}));
  // Neither name exists and "x.png y.png" does not either, so nothing is joined and both names are
  // kept.
  EXPECT_EQ(FilesFromArguments({"x.png", "y.png"}, dir), QStringList({dir + "/x.png", dir + "/y.png"}));
}

TEST(DropRules, LastExtensionAgainstTheReaders) {
  struct Case {
    const char* name;
    bool open;
  } cases[] = {{"a.JPG", true},       {"c.jpeg", true},     {"b.txt", false},  {"x.png.txt", false},
               {"pic.Tiff", true},    {"map.pgm", true},    {"noext", false},  {"/dir.png/file", false},
               {"archive.bmp.gz", false}};
  // Only the last extension counts, in any letter case: "x.png.txt" and "archive.bmp.gz" are
  // refused, and "/dir.png/file" has no extension in its last part.
  for (const Case& c : cases) EXPECT_EQ(IsReadableImageName(c.name), c.open) << c.name;
}

TEST(MRUList, KeepsTheSixNewestWithoutRepeats) {
  TMRUList list;
  // Seven adds go into a list of six: the newest comes first, and /f1.png, the oldest, falls out.
  for (int i = 1; i <= 7; ++i) list.Add(QStringLiteral("/f%1.png").arg(i));
  EXPECT_EQ(list.Items(), QStringList({"/f7.png", "/f6.png", "/f5.png", "/f4.png", "/f3.png", "/f2.png"}));
  // A name already listed moves to the front instead of being repeated.
  list.Add("/f4.png");
  EXPECT_EQ(list.Items().first(), "/f4.png");
  EXPECT_EQ(list.Items().count("/f4.png"), 1);
}

TEST(MRUList, StoredListIsUntrusted) {
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  auto key = user.OpenKey(kMRUListKey, true);
  key->WriteString("1", "/a.png");
  key->WriteString("2", "/a.png");  // repeated
  key->WriteString("3", "");
  key->WriteString("4", QString(5000, 'x'));  // too long for a path
  key->WriteInteger("5", 7);                  // not a string
  key->WriteString("6", "/b.png");
  key->WriteString("7", "/c.png");  // beyond the six
  TMRUList list;
  list.Load(user);
  // Of the seven stored values only /a.png, once, and /b.png are kept; the repeat, the empty and
  // over-long strings, the integer and the seventh entry are all dropped.
  EXPECT_EQ(list.Items(), QStringList({"/a.png", "/b.png"}));
  list.Add("/d.png");
  list.Save(user);
  TMRUList again;
  again.Load(user);
  // Saving writes the list as it stands, newest first, and loading it back gives the same order.
  EXPECT_EQ(again.Items(), QStringList({"/d.png", "/a.png", "/b.png"}));
}

TEST(WindowArrangement, TilesCoverTheAreaWithoutGaps) {
  QRect area(0, 0, 1000, 701);
  // 701 rows do not split evenly into three, yet the tiles start at 0, end at the area's bottom,
  // and each begins on the row after the one above ends.
  QList<QRect> h = TileRects(area, 3, true);
  ASSERT_EQ(h.size(), 3);
  EXPECT_EQ(h[0].top(), 0);
  EXPECT_EQ(h[2].bottom(), area.bottom());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h[i].width(), 1000);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(h[i].top(), h[i - 1].bottom() + 1);
  QList<QRect> v = TileRects(area, 2, false);
  // 1000 columns split into two give 500 each.
  EXPECT_EQ(v[0], QRect(0, 0, 500, 701));
  EXPECT_EQ(v[1], QRect(500, 0, 500, 701));
  EXPECT_TRUE(TileRects(area, 0, true).isEmpty());
}

TEST(Preferences, StoredValuesAreClampedOrDefaulted) {
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  auto key = user.OpenKey(kViewerRootKey, true);
  struct Case {
    const char* undo;
    int want;
  } cases[] = {{"0", 1}, {"300", 256}, {"-5", 1}, {"12", 12}, {"junk", 1}, {"99999999999999", 256}};
  // UndoLevels is held in 1 to 256: 0 and -5 rise to 1, while 300 and a number too large for an
  // int fall to 256; text that is no number gives 1.
  for (const Case& c : cases) {
    key->WriteString("UndoLevels", c.undo);
    EXPECT_EQ(ReadViewerPreferences(user).UndoLevels, c.want) << c.undo;
  }
  key->WriteString("CapDelay", "1000");
  key->WriteString("CaptureType", "7");
  key->WriteString("UseNone", "1");
  key->WriteString("UseHotKey", "1");
  key->WriteString("AutoSizeLI", "yes");
  // CapDelay is moved down to 100 and CaptureType 7 to 1. With both UseNone and UseHotKey set,
  // exactly one of the three choices is left on, and "yes" counts as true for AutoSizeLI.
  TViewerPreferences p = ReadViewerPreferences(user);
  EXPECT_EQ(p.CapDelay, 100);
  EXPECT_EQ(p.CaptureType, 1);
  EXPECT_EQ(p.UseNone + p.UseHotKey + p.UseDelay, 1);
  EXPECT_TRUE(p.AutoSizeLI);
}

TEST(Preferences, WrittenValuesReadBack) {
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  TViewerPreferences p;
  p.UndoLevels = 17;
  p.UseDelay = true;
  p.UseHotKey = false;
  p.CapDelay = 5;
  p.HotKey = QKeySequence(Qt::CTRL | Qt::Key_F11);
  WriteViewerPreferences(user, p);
  TViewerPreferences r = ReadViewerPreferences(user);
  EXPECT_EQ(r.UndoLevels, 17);
  EXPECT_TRUE(r.UseDelay);
  EXPECT_FALSE(r.UseHotKey);
  EXPECT_EQ(r.CapDelay, 5);
  EXPECT_EQ(r.HotKey, QKeySequence(Qt::CTRL | Qt::Key_F11));
  // The undo level is stored as the string "17", the same form the reader parses.
  EXPECT_EQ(user.OpenKey(kViewerRootKey, false)->ReadString("UndoLevels"), QString("17"));
}

}  // namespace
}  // namespace qv
