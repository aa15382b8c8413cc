/*
 * Exercises SettingsStore and SettingsKey, a hierarchy of keys addressed by backslash paths that
 * holds typed string, integer and binary values in one INI file per hive under the XDG config
 * home. Each test gets its own config home from ScopedXdgHome and opens keys through the fixture's
 * Open helper. The tests check the file layout and modes, value round trips, case-insensitive
 * names, deletion and stale handles, and hand-damaged entries. They also check that symlinked
 * folders or files are refused, and that two forked processes writing at once lose nothing.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// home is declared before user, so the XDG variables are in place before the store is built and
// are restored only after the store is destroyed.
class SettingsStoreTest : public ::testing::Test {
 protected:
  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};

  // Opens the key at path, creating any missing part, and reports the path if the store refuses;
  // tests use it only for keys they expect to exist afterwards.
  SettingsKey Open(const QString& path) {
    std::optional<SettingsKey> key = user.OpenKey(path, true);
    EXPECT_TRUE(key.has_value()) << path.toStdString();
    return *key;
  }
};

TEST_F(SettingsStoreTest, StoresUnderTheConfigHomeWithPrivateModes) {
  // Writing one value is what makes the folder and the user file exist, so their modes can be
  // checked.
  Open("SOFTWARE\\QvViewer\\General").WriteString("ShowToolbar", "1");
  QString folder = home.config + "/QvViewer";
  EXPECT_EQ(user.FileName(), folder + "/user.ini");
  EXPECT_EQ(qvtest::ModeOf(folder), 0700u);
  EXPECT_EQ(qvtest::ModeOf(user.FileName()), 0600u);
  // Each hive is its own file.
  SettingsStore machine(hkLocalMachine);
  // Keys written to the user hive are not visible through the machine hive.
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\QvViewer\\General"));
  machine.OpenKey("SOFTWARE\\QvViewer", true)->WriteString("x", "y");
  EXPECT_EQ(machine.FileName(), folder + "/machine.ini");
  EXPECT_EQ(qvtest::ModeOf(machine.FileName()), 0600u);
  // The classes hive is never written here, so FileName gives the path even when no file exists
  // yet.
  EXPECT_EQ(SettingsStore(hkClassesRoot).FileName(), folder + "/classes.ini");
}

TEST_F(SettingsStoreTest, StringsRoundTrip) {
  SettingsKey key = Open("SOFTWARE\\QvViewer");
  // The texts cover the empty string, characters an INI file treats as separators or quoting,
  // control characters, non-ASCII text and a 5000-character value. Each is stored under its own
  // name, v0 to v10.
  const QString texts[] = {"", "1", "True", "a,b;c=d", "  padded  ", "\"quoted\"",
                           "line\nbreak\ttab", "@at", "percent %2F /slash\\back",
                           QString::fromUtf8("Ünïcødé ✓"), QString(5000, 'x')};
  int i = 0;
  for (const QString& text : texts) {
    QString name = "v" + QString::number(i++);
    ASSERT_TRUE(key.WriteString(name, text));
    EXPECT_EQ(key.ReadString(name), text) << name.toStdString();
    // The kind stays string even for texts such as "1" and "True" that could pass for other kinds.
    EXPECT_EQ(key.ValueKind(name), TValueKind::vkString);
  }
}

TEST_F(SettingsStoreTest, IntegersAndBinaryRoundTripAndKeepTheirKind) {
  SettingsKey key = Open("SOFTWARE\\QvViewer\\NewFiles");
  // Count is rewritten six times, including both 32-bit extremes, and each write replaces the
  // previous value.
  for (int32_t v : {0, 1, -1, 750, INT32_MAX, INT32_MIN}) {
    ASSERT_TRUE(key.WriteInteger("Count", v));
    EXPECT_EQ(key.ReadInteger("Count"), v);
  }
  // The explicit length of 8 keeps every byte, including any zero byte that would otherwise end
  // the array.
  QByteArray bytes("\x00\x01\xff\x7f tail", 8);
  ASSERT_TRUE(key.WriteBinary("DrawTool", bytes));
  EXPECT_EQ(key.ReadBinary("DrawTool"), bytes);
  // An empty binary value is stored and reads back as an empty array, not as missing.
  ASSERT_TRUE(key.WriteBinary("Empty", QByteArray()));
  EXPECT_EQ(key.ReadBinary("Empty"), QByteArray());
  // A value of another kind reads as missing, and a write replaces any kind.
  EXPECT_FALSE(key.ReadString("Count").has_value());
  EXPECT_FALSE(key.ReadInteger("DrawTool").has_value());
  EXPECT_FALSE(key.ReadBinary("Count").has_value());
  ASSERT_TRUE(key.WriteString("Count", "3"));
  // Although "3" looks numeric, the string write changed the value's kind, so the integer reader
  // finds nothing.
  EXPECT_FALSE(key.ReadInteger("Count").has_value());
  EXPECT_EQ(key.ReadString("Count"), "3");
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Open("SOFTWARE\\QvViewer\\General").WriteString("ShowToolbar", "1");
  // A differently cased path with a trailing separator still finds the existing key, and
  // create=false guarantees no second key was made.
  std::optional<SettingsKey> same = user.OpenKey("software\\QVVIEWER\\general\\", false);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->ReadString("SHOWTOOLBAR"), "1");
  // A write under another spelling updates the existing value rather than adding one, so
  // ValueNames still shows the first spelling.
  ASSERT_TRUE(same->WriteString("showtoolbar", "0"));
  EXPECT_EQ(same->ValueNames(), QStringList{"ShowToolbar"});
  // A subkey is not a value: General, read as a value of its parent, is missing.
  EXPECT_EQ(Open("SOFTWARE\\QvViewer").ReadString("General"), std::nullopt);
  // Listed from a lowercase-spelled parent, subkeys keep the spelling they were created with.
  EXPECT_EQ(Open("Software").KeyNames(), QStringList{"QvViewer"});
  EXPECT_EQ(Open("SOFTWARE\\QvViewer\\General").ReadString("ShowToolbar"), "0");
}

TEST_F(SettingsStoreTest, OpeningWithoutCreatingNeverMakesAKey) {
  // Without create, a missing path fails even with a trailing separator, and no part of it is
  // made.
  EXPECT_FALSE(user.OpenKey("SOFTWARE\\QvViewer\\NewFiles\\", false).has_value());
  EXPECT_FALSE(user.KeyExists("SOFTWARE"));
  // A failed open without create leaves no settings file behind.
  EXPECT_FALSE(QFile::exists(user.FileName()));
  ASSERT_TRUE(user.OpenKey("SOFTWARE\\QvViewer\\NewFiles\\", true).has_value());
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\QvViewer\\NewFiles"));
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\QvViewer"));
  // The empty path names the hive's root, which exists once anything beneath it does.
  EXPECT_TRUE(user.KeyExists(""));  // the hive's root
  // A key whose last value is deleted still exists, like its parents.
  SettingsKey key = *user.OpenKey("SOFTWARE\\QvViewer\\NewFiles", false);
  key.WriteString("0", "/usr/bin/qvview");
  EXPECT_TRUE(key.DeleteValue("0"));
  // A second delete of the same value returns false because nothing is left to remove.
  EXPECT_FALSE(key.DeleteValue("0"));
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\QvViewer\\NewFiles"));
  EXPECT_TRUE(key.ValueNames().isEmpty());
}

TEST_F(SettingsStoreTest, DeletingAKeyTakesItsSubKeysAndLeavesItsParent) {
  Open("SOFTWARE\\QvViewer\\Filters\\Sharpen").WriteInteger("Strength", 3);
  Open("SOFTWARE\\QvViewer\\Filters").WriteString("Last", "Sharpen");
  // A lowercase path deletes the mixed-case key together with its Sharpen subkey.
  EXPECT_TRUE(user.DeleteKey("software\\qvviewer\\filters"));
  EXPECT_FALSE(user.KeyExists("SOFTWARE\\QvViewer\\Filters\\Sharpen"));
  EXPECT_FALSE(user.KeyExists("SOFTWARE\\QvViewer\\Filters"));
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\QvViewer"));
  // Deleting a key that is already gone returns false.
  EXPECT_FALSE(user.DeleteKey("SOFTWARE\\QvViewer\\Filters"));
  // A handle to a deleted key reads empty and a write makes the key again.
  SettingsKey gone = Open("SOFTWARE\\Gone");
  gone.WriteString("a", "1");
  user.DeleteKey("SOFTWARE\\Gone");
  EXPECT_FALSE(gone.ReadString("a").has_value());
  EXPECT_TRUE(gone.WriteString("b", "2"));
  EXPECT_TRUE(user.KeyExists("SOFTWARE\\Gone"));
}

TEST_F(SettingsStoreTest, AnyNameIsAValueName) {
  SettingsKey root = Open("");
  SettingsKey key = Open("Control Panel\\Desktop\\");
  // The names include the empty string, dot forms, "@", a slash and percent sequences, written to
  // both the root and a nested key so that no name is confused with a path or a subkey.
  const QString names[] = {"", ".", "..", ".key", "@", "a/b", "100%", "%2F", "with space",
                           "General", "Count"};
  for (const QString& name : names) {
    ASSERT_TRUE(key.WriteString(name, "[" + name + "]"));
    ASSERT_TRUE(root.WriteString(name, "root " + name));
  }
  for (const QString& name : names) {
    EXPECT_EQ(key.ReadString(name), "[" + name + "]") << name.toStdString();
    EXPECT_EQ(root.ReadString(name), "root " + name) << name.toStdString();
  }
  QStringList expected(std::begin(names), std::end(names));
  // ValueNames is expected in case-insensitive sorted order.
  std::sort(expected.begin(), expected.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(key.ValueNames(), expected);
  // Only Desktop appears under Control Panel, so no value name, "a/b" included, was turned into a
  // subkey.
  EXPECT_EQ(Open("Control Panel").KeyNames(), QStringList{"Desktop"});
}

// Settings files are outside input: anything odd in them reads as missing.
TEST_F(SettingsStoreTest, DamagedValuesReadAsMissing) {
  SettingsKey key = Open("SOFTWARE\\QvViewer");
  key.WriteString("Good", "ok");
  QFile file(user.FileName());
  // Entries are appended by hand in a second [SOFTWARE] section, bypassing the store's writer.
  ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
  QTextStream out(&file);
  out << "\n[SOFTWARE]\n"
      << "QvViewer\\NoPrefix=True\n"
      << "QvViewer\\List=sz:a,b\n"
      << "QvViewer\\Bytes=@ByteArray(sz:x)\n"
      << "QvViewer\\BadInt=dword:zz\n"
      << "QvViewer\\LongInt=dword:123456789\n"
      << "QvViewer\\OddHex=hex:abc\n"
      << "QvViewer\\NotHex=hex:zz\n"
      << "QvViewer\\Huge=sz:" << QString(kMaxSettingsValueBytes + 1, 'x') << "\n"
      << "QvViewer\\HugeHex=hex:" << QString(2 * kMaxSettingsValueBytes + 2, 'a') << "\n"
      << "QvViewer\\.strange=sz:x\n";
  file.close();
  // Each damaged entry must fail in all three readers, so no reader falls back to reading another
  // kind.
  for (const char* name : {"NoPrefix", "List", "Bytes", "BadInt", "LongInt", "OddHex", "NotHex",
                           "Huge", "HugeHex", ".strange"}) {
    EXPECT_FALSE(key.ReadString(name).has_value()) << name;
    EXPECT_FALSE(key.ReadInteger(name).has_value()) << name;
    EXPECT_FALSE(key.ReadBinary(name).has_value()) << name;
  }
  // Damaged neighbours do not hide the value the store wrote itself.
  EXPECT_EQ(key.ReadString("Good"), "ok");
  // The unreadable entry is also left out of the value list.
  EXPECT_FALSE(key.ValueNames().contains(".strange"));
}

TEST_F(SettingsStoreTest, RefusesAFolderThatIsALink) {
  QString elsewhere = home.root + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // The store's folder is made a symlink to a real folder before the store touches anything.
  ASSERT_TRUE(QFile::link(elsewhere, home.config + "/QvViewer"));
  EXPECT_FALSE(user.OpenKey("SOFTWARE\\QvViewer", true).has_value());
  // The store refuses, and nothing is created through the link.
  EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SettingsStoreTest, RefusesASettingsFileThatIsALink) {
  QString target = home.root + "/target.ini";
  ASSERT_TRUE(QDir().mkpath(home.config + "/QvViewer"));
  { QFile f(target); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
  // The user settings file is made a symlink to an empty file elsewhere.
  ASSERT_TRUE(QFile::link(target, user.FileName()));
  EXPECT_FALSE(user.OpenKey("SOFTWARE\\QvViewer", true).has_value());
  // The target keeps its size of 0, so the store wrote nothing through the link.
  EXPECT_EQ(QFileInfo(target).size(), 0);
}

// Two processes write into one key at the same time; neither loses a value.
TEST_F(SettingsStoreTest, TwoProcessesWritingOneKeyLoseNothing) {
  // 150 writes from each process, 300 distinct names in all.
  constexpr int kEach = 150;
  Open("SOFTWARE\\QvViewer\\NewFiles");
  // The fork comes after the key is created, so both processes open an existing key and run the
  // same loop.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The prefix "c" or "p" keeps each process's value names apart, so any loss comes from the store
  // and not from a name clash.
  const char* who = child == 0 ? "c" : "p";
  SettingsKey key = *user.OpenKey("SOFTWARE\\QvViewer\\NewFiles", false);
  int misses = 0;
  for (int i = 0; i < kEach; ++i) {
    QString name = who + QString::number(i);
    // A miss is either a failed write or a read-back that does not return the value just written.
    if (!key.WriteInteger(name, i) || key.ReadInteger(name) != i) ++misses;
  }
  // The child reports through its exit status, and _exit leaves without running the fixture's
  // destructors or the test framework's exit handlers.
  if (child == 0) ::_exit(misses == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(misses, 0);
  QStringList names = key.ValueNames();
  // 2 * 150 = 300: every value from both processes survived.
  EXPECT_EQ(names.size(), 2 * kEach);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(key.ReadInteger("c" + QString::number(i)), i);
    EXPECT_EQ(key.ReadInteger("p" + QString::number(i)), i);
  }
}

// Rewrites that keep the file's size, from two processes at once: neither process may
// read back a stale value or undo the other's latest write.
TEST_F(SettingsStoreTest, TwoProcessesRewritingSameSizedValuesStayCurrent) {
  constexpr int kRounds = 300;
  SettingsKey key = Open("SOFTWARE\\QvViewer\\NewFiles");
  // Both values exist before the fork, so every later write is a rewrite and not an addition.
  key.WriteInteger("c", 0);
  key.WriteInteger("p", 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Each process rewrites only its own value, counting up from 1.
  QString mine = child == 0 ? "c" : "p";
  int misses = 0;
  for (int i = 1; i <= kRounds; ++i)
    if (!key.WriteInteger(mine, i) || key.ReadInteger(mine) != i) ++misses;
  if (child == 0) ::_exit(misses == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(misses, 0);
  // Both end at 300: neither process's last write was undone by the other.
  EXPECT_EQ(key.ReadInteger("c"), kRounds);
  EXPECT_EQ(key.ReadInteger("p"), kRounds);
}

}  // namespace
