/*
 * Tests the single-instance lock and the hand-off of files from a later instance to the running
 * one. Parent tests rerun this program as a child with QV_PLATFORM_CHILD set and a gtest filter
 * naming one HandOffChild test; the child reports its outcome through its exit code, and the
 * fixture tests skip in child mode. A hand-off is stored in the new-files key: the program path
 * under "0", files under "1".."Count", and Count itself. ReadHandOff takes the entries up to
 * Count, deletes them with Count, and asks for a raise whenever a numeric Count was present;
 * THandOffPoller reports the same as signals.
 */
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/hand_off.h"
#include "platform/single_instance.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// ---- the other process: this same test program, started on one of the child tests ----

QString SelfPath() { return QFile::symLinkTarget("/proc/self/exe"); }

// Runs one child test in a new process with the given role and arguments.
void StartChild(QProcess& process, const char* test, const QStringList& handOffArgs = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QV_PLATFORM_CHILD", "1");
  // The arguments travel as one variable, joined by newlines so spaces inside them survive; the
  // child splits on the same character.
  env.insert("QV_HANDOFF_ARGS", handOffArgs.join('\n'));
  process.setProcessEnvironment(env);
  process.start(SelfPath(), {QStringLiteral("--gtest_filter=") + test});
}

int RunChild(const char* test, const QStringList& handOffArgs = {}) {
  QProcess process;
  StartChild(process, test, handOffArgs);
  // -1 means the child did not finish within 60 seconds, -2 that it ended abnormally, such as by a
  // signal; otherwise its exit code.
  if (!process.waitForFinished(60000)) return -1;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

// Reads the child's output until a line says `word` (the test runner prints first).
bool WaitForWord(QProcess& process, const QByteArray& word) {
  // Output can arrive in pieces, so it is gathered until the word appears; 60 seconds without new
  // output gives false.
  QByteArray seen;
  while (!seen.contains(word)) {
    if (!process.waitForReadyRead(60000)) return false;
    seen += process.readAllStandardOutput();
  }
  return true;
}

bool ChildMode() { return std::getenv("QV_PLATFORM_CHILD") != nullptr; }

// A later instance: finds the lock taken, hands its arguments off and ends.
TEST(HandOffChild, LaterInstance) {
  if (!ChildMode()) GTEST_SKIP() << "runs only as the second process";
  TInstanceLock lock;
  // Exit codes: 3 when the lock is not in the expected state, 4 when writing fails, 0 on success.
  // std::exit ends the process before the test runner reports, so the parent sees only the code.
  if (lock.TryAcquire() != TInstanceTest::itLaterInstance) std::exit(3);
  QString args = qEnvironmentVariable("QV_HANDOFF_ARGS");
  // The first entry plays the part of the program path, as in a command line.
  QStringList arguments{"/usr/bin/qvview"};
  if (!args.isEmpty()) arguments << args.split('\n');
  std::exit(WriteHandOff(SettingsStore(hkCurrentUser), arguments) ? 0 : 4);
}

// A first instance that holds the lock until its standard input closes.
TEST(HandOffChild, HoldLock) {
  if (!ChildMode()) GTEST_SKIP() << "runs only as the second process";
  TInstanceLock lock;
  if (lock.TryAcquire() != TInstanceTest::itFirst) std::exit(3);
  // Flushed at once so the parent's WaitForWord sees it while the lock is held.
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char c;
  // Blocks until the parent closes this process's standard input.
  while (::read(0, &c, 1) > 0) {
  }
  std::exit(0);
}

// A first instance that dies without releasing anything.
TEST(HandOffChild, CrashHoldingLock) {
  if (!ChildMode()) GTEST_SKIP() << "runs only as the second process";
  TInstanceLock lock;
  // SIGKILL runs no destructors, so the lock is never released and its file stays.
  if (lock.TryAcquire() != TInstanceTest::itFirst) std::exit(3);
  ::raise(SIGKILL);
}

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child process must not run these tests again.
    if (ChildMode()) GTEST_SKIP();
  }
  // Declared before user, so it is built first.
  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};

  // Opens the key, creating it when missing.
  SettingsKey NewFiles() { return *user.OpenKey(kNewFilesKey, true); }
};

// ---- two real processes ----

TEST_F(HandOffTest, LaterInstanceHandsItsFilesToTheRunningOne) {
  TInstanceLock first;
  ASSERT_EQ(first.TryAcquire(), TInstanceTest::itFirst);
  // The second file has spaces at both ends; they are trimmed when read, while the inner space
  // stays.
  ASSERT_EQ(RunChild("HandOffChild.LaterInstance", {"/pics/a.png", " /pics/b c.jpg "}), 0);

  THandOff handOff = ReadHandOff(user);
  EXPECT_EQ(handOff.files, (QStringList{"/pics/a.png", "/pics/b c.jpg"}));
  EXPECT_TRUE(handOff.raise);
  // Only the program path stays behind.
  EXPECT_EQ(NewFiles().ValueNames(), QStringList{"0"});
  EXPECT_EQ(NewFiles().ReadString("0"), "/usr/bin/qvview");

  THandOff again = ReadHandOff(user);
  EXPECT_TRUE(again.files.isEmpty());
  // With Count gone, a second read finds nothing and asks for no raise.
  EXPECT_FALSE(again.raise);
}

TEST_F(HandOffTest, LaterInstanceWithoutFilesOnlyRaisesTheRunningOne) {
  TInstanceLock first;
  ASSERT_EQ(first.TryAcquire(), TInstanceTest::itFirst);
  ASSERT_EQ(RunChild("HandOffChild.LaterInstance"), 0);
  // Without files the writer still sets Count, at 0, which alone asks for a raise.
  EXPECT_EQ(NewFiles().ReadInteger("Count"), 0);
  THandOff handOff = ReadHandOff(user);
  EXPECT_TRUE(handOff.files.isEmpty());
  EXPECT_TRUE(handOff.raise);
  // Reading deletes Count even when it was 0.
  EXPECT_FALSE(NewFiles().ValueExists("Count"));
}

TEST_F(HandOffTest, TheLockBelongsToTheLiveProcessAndIsFreedByItsDeath) {
  QProcess holder;
  StartChild(holder, "HandOffChild.HoldLock");
  ASSERT_TRUE(WaitForWord(holder, "held\n"));
  TInstanceLock later;
  // The child holds the lock, so this process is a later instance.
  EXPECT_EQ(later.TryAcquire(), TInstanceTest::itLaterInstance);
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(60000));
  EXPECT_EQ(holder.exitCode(), 0);
  // Once the holder has ended, the same lock object now succeeds.
  EXPECT_EQ(later.TryAcquire(), TInstanceTest::itFirst);

  // A crashed instance leaves its lock file behind, yet the lock is free.
  later.Release();
  // -2 shows the child died by the signal rather than exiting.
  EXPECT_EQ(RunChild("HandOffChild.CrashHoldingLock"), -2);
  EXPECT_TRUE(QFile::exists(later.FileName()));
  // The lock follows the live process, not the file's existence.
  EXPECT_EQ(later.TryAcquire(), TInstanceTest::itFirst);
}

TEST_F(HandOffTest, ProgramsWeStartDoNotInheritTheLock) {
  TInstanceLock first;
  ASSERT_EQ(first.TryAcquire(), TInstanceTest::itFirst);
  QProcess sleeper;
  // The sleeper is started while the lock is held; the next instance acquiring it after the
  // release shows the sleeper did not keep it.
  sleeper.start("sleep", {"60"});
  ASSERT_TRUE(sleeper.waitForStarted());
  first.Release();
  TInstanceLock next;
  EXPECT_EQ(next.TryAcquire(), TInstanceTest::itFirst);
  sleeper.kill();
  sleeper.waitForFinished();
}

TEST_F(HandOffTest, TheLockLivesInThePrivateRuntimeFolder) {
  EXPECT_EQ(TInstanceLock::DefaultFolder(), home.runtime);
  TInstanceLock lock;
  ASSERT_EQ(lock.TryAcquire(), TInstanceTest::itFirst);
  EXPECT_EQ(lock.FileName(), home.runtime + "/QvViewer-main.lock");
  // The lock file is readable and writable by its owner only.
  EXPECT_EQ(qvtest::ModeOf(lock.FileName()), 0600u);
  // Without a usable runtime folder it goes to a private folder in the temp location.
  home.Set("XDG_RUNTIME_DIR", home.root + "/missing");
  // The fallback is named after the effective user id and made with owner-only access, 0700.
  QString fallback = home.temp + "/QvViewer-" + QString::number(::geteuid());
  EXPECT_EQ(TInstanceLock::DefaultFolder(), fallback);
  TInstanceLock other;
  EXPECT_EQ(other.TryAcquire(), TInstanceTest::itFirst);
  EXPECT_EQ(qvtest::ModeOf(fallback), 0700u);
}

TEST_F(HandOffTest, AFolderPlantedByOthersIsRefused) {
  QString planted = home.root + "/planted";
  ASSERT_TRUE(QDir().mkpath(planted));
  QString link = home.root + "/lockdir";
  ASSERT_TRUE(QFile::link(planted, link));
  // The lock folder given is a symlink to a folder made elsewhere; acquiring fails with an error
  // and creates nothing in the link's target.
  TInstanceLock lock(link);
  QString error;
  EXPECT_EQ(lock.TryAcquire(&error), TInstanceTest::itFailed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(planted + "/QvViewer-main.lock"));
}

// ---- the reader's rules ----

TEST_F(HandOffTest, APollInTheMiddleOfAHandOffSeesAPrefixAndTheNextPollTheRest) {
  SettingsKey key = NewFiles();
  key.WriteString("0", "/usr/bin/qvview");
  key.WriteString("1", "one.png");
  key.WriteString("2", "two.png");
  // With Count at 1, only "1" is read and deleted; "2" is left for a later poll.
  key.WriteInteger("Count", 1);  // the writer has not yet covered "2"
  EXPECT_EQ(ReadHandOff(user).files, QStringList{"one.png"});
  EXPECT_EQ(key.ReadString("2"), "two.png");
  key.WriteInteger("Count", 2);
  // "1" is already gone, so raising Count to 2 yields only "two.png".
  EXPECT_EQ(ReadHandOff(user).files, QStringList{"two.png"});
  EXPECT_EQ(key.ValueNames(), QStringList{"0"});
}

TEST_F(HandOffTest, UnreadableAndEmptyValuesAreSkippedAndDeleted) {
  SettingsKey key = NewFiles();
  key.WriteString("1", "");
  key.WriteInteger("2", 5);  // not a string
  key.WriteString("3", "\t three.png \r\n");
  key.WriteString("03", "not a position");
  key.WriteInteger("Count", 4);
  THandOff handOff = ReadHandOff(user);
  EXPECT_EQ(handOff.files, QStringList{"three.png"});
  // Skipped values are deleted too: the empty "1", the integer "2" and the trimmed "3". "03" is
  // not a position and stays; "4" never existed.
  EXPECT_EQ(key.ValueNames(), QStringList{"03"});
}

TEST_F(HandOffTest, HostileCountsCostNothingAndOpenNothingExtra) {
  SettingsKey key = NewFiles();
  key.WriteString("1", "a.png");
  key.WriteInteger("Count", INT32_MAX);
  // A huge Count still yields just the values present.
  EXPECT_EQ(ReadHandOff(user).files, QStringList{"a.png"});
  key.WriteString("1", "b.png");
  key.WriteInteger("Count", -5);
  THandOff negative = ReadHandOff(user);
  EXPECT_TRUE(negative.files.isEmpty());
  EXPECT_TRUE(negative.raise);
  // A negative Count yields no files, but still asks for a raise and is deleted.
  EXPECT_FALSE(key.ValueExists("Count"));
  key.WriteString("Count", "2");  // wrong kind: no hand-off at all
  THandOff wrongKind = ReadHandOff(user);
  EXPECT_TRUE(wrongKind.files.isEmpty());
  EXPECT_FALSE(wrongKind.raise);
  // A string Count is not a hand-off at all, so nothing is read or deleted.
  EXPECT_EQ(key.ReadString("1"), "b.png");
}

TEST_F(HandOffTest, StartUpDiscardsAStaleHandOff) {
  DiscardStaleHandOff(user);
  // Discarding when there is no key does not create it.
  EXPECT_FALSE(user.KeyExists(kNewFilesKey));  // opened without creating
  SettingsKey key = NewFiles();
  WriteHandOff(user, {"/usr/bin/qvview", "old.png", "older.png"});
  key.WriteString("Other", "kept");
  key.WriteString("7", "beyond Count, kept");
  DiscardStaleHandOff(user);
  // Discard removes "0" through Count and Count itself; values outside that range stay.
  EXPECT_EQ(key.ValueNames(), (QStringList{"7", "Other"}));
  EXPECT_TRUE(ReadHandOff(user).files.isEmpty());
}

TEST_F(HandOffTest, ThePollerReportsFilesAndTheRaiseRequest) {
  int argc = 1;
  char name[] = "hand_off_test";
  char* argv[] = {name, nullptr};
  // The poller gets an application object for its lifetime; Poll is called directly instead of
  // waiting for the timer.
  QCoreApplication app(argc, argv);
  THandOffPoller poller(user);
  EXPECT_EQ(poller.Interval(), 750);
  QStringList opened;
  int raised = 0;
  QObject::connect(&poller, &THandOffPoller::FilesHandedOff,
                   [&](const QStringList& files) { opened << files; });
  QObject::connect(&poller, &THandOffPoller::RaiseRequested, [&] { ++raised; });
  // No hand-off written, so no raise.
  poller.Poll();
  EXPECT_EQ(raised, 0);
  WriteHandOff(user, {"/usr/bin/qvview", "x.png"});
  poller.Poll();
  EXPECT_EQ(opened, QStringList{"x.png"});
  EXPECT_EQ(raised, 1);
  WriteHandOff(user, {"/usr/bin/qvview"});
  poller.Poll();
  EXPECT_EQ(opened, QStringList{"x.png"});
  // Only a program path asks for a raise without files, so the list is unchanged.
  EXPECT_EQ(raised, 2);
}

}  // namespace
