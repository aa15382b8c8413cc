// Help and About: the shipped pages reach the data folder whole and linked, open through the
// desktop, and neither they nor the about box name another system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "../platform/platform_test_env.h"
#include "viewer/dialogs/about.h"
#include "viewer/dialogs/help.h"

namespace qv {
namespace {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // An unreadable file yields an empty array.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unchanged inode shows the file was left in place rather than replaced. If stat fails, the
// zeroed struct gives 0.
ino_t Inode(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_ino;
}

TEST(Help, PagesAreCopiedOutWholeAndOnlyWhenNeeded) {
  qvtest::ScopedXdgHome home;
  QString error;
  // Copies the pages from the resource folder ":/help" into the data home. It returns the index
  // path, or an empty string with the error filled in.
  QString index = InstallHelpPages(&error);
  ASSERT_FALSE(index.isEmpty()) << error.toStdString();
  EXPECT_EQ(index, home.data + "/QvViewer/help/index.html");
  EXPECT_EQ(HelpFolder(), home.data + "/QvViewer/help");
  QStringList shipped = QDir(":/help").entryList(QDir::Files);
  EXPECT_GE(shipped.size(), 5);
  for (const QString& name : shipped)
    EXPECT_EQ(ReadFile(HelpFolder() + '/' + name), ReadFile(":/help/" + name))
        << name.toStdString();

  // A damaged page comes back; an intact one is left as it is.
  QFile::remove(HelpFolder() + "/file.html");
  QFile damaged(HelpFolder() + "/view.html");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("junk");
  damaged.close();
  ino_t before = Inode(index);
  EXPECT_EQ(InstallHelpPages(&error), index) << error.toStdString();
  EXPECT_EQ(ReadFile(HelpFolder() + "/file.html"), ReadFile(":/help/file.html"));
  EXPECT_EQ(ReadFile(HelpFolder() + "/view.html"), ReadFile(":/help/view.html"));
  EXPECT_EQ(Inode(index), before);  // a rewrite would have replaced the file
}

TEST(Help, AFolderThatCannotBeMadeIsReported) {
  qvtest::ScopedXdgHome home;
  // A plain file where the QvViewer folder belongs makes the help folder impossible to create. The
  // error names the folder that could not be made.
  QFile blocker(home.data + "/QvViewer");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  QString error;
  EXPECT_TRUE(InstallHelpPages(&error).isEmpty());
  EXPECT_TRUE(error.contains(home.data + "/QvViewer/help")) << error.toStdString();
}

TEST(Help, EveryLinkLeadsToAShippedPageAndNoOtherSystemIsNamed) {
  QStringList shipped = QDir(":/help").entryList(QDir::Files);
  ASSERT_TRUE(shipped.contains("index.html"));
  // Captures each href target up to a quote or '#', so "page.html#part" is checked as "page.html".
  // A bare "#x" gives no match.
  static const QRegularExpression link("href=\"([^\"#]+)");
  // Case-insensitive, so any spelling of these names fails the test.
  static const QRegularExpression otherSystem(
      "Microsoft|OS/2|Start Menu|Windows (95|98|NT|XP|Explorer)|Macintosh|Registry",
      QRegularExpression::CaseInsensitiveOption);
  for (const QString& name : shipped) {
    QString text = QString::fromUtf8(ReadFile(":/help/" + name));
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
      QString target = it.next().captured(1);
      EXPECT_TRUE(shipped.contains(target)) << name.toStdString() << " -> " << target.toStdString();
    }
    EXPECT_FALSE(otherSystem.match(text).hasMatch()) << name.toStdString();
  }
  // Every menu of the viewer has its page.
  for (const char* page : {"file.html", "edit.html", "view.html", "image.html", "tools.html",
                           "window.html", "preferences.html"})
    EXPECT_TRUE(shipped.contains(page)) << page;
}

TEST(Help, OpensTheFirstPageAndTheHomePageThroughTheDesktop) {
  qvtest::TestApp();
  qvtest::ScopedXdgHome home;
  QString bin = home.root + "/bin";
  QDir().mkpath(bin);
  // The stub xdg-open, placed first on PATH, records its arguments instead of opening anything.
  qvtest::MakeStub(bin, "xdg-open");
  home.Set("PATH", bin + ":" + QString::fromLocal8Bit(qgetenv("PATH")));
  QString error;
  ASSERT_TRUE(OpenHelp(&error)) << error.toStdString();
  QStringList log = qvtest::StubLog(bin, "xdg-open", 1);
  ASSERT_FALSE(log.isEmpty());
  // Help opens the installed index page as a file URL.
  EXPECT_EQ(log.first(), QUrl::fromLocalFile(home.data + "/QvViewer/help/index.html").toString());
  ASSERT_TRUE(OpenHomePage(&error)) << error.toStdString();
  log = qvtest::StubLog(bin, "xdg-open", 2);
  ASSERT_EQ(log.size(), 4);
  EXPECT_EQ(log[2], QString::fromLatin1(kHomePageUrl));
  // The home page link uses https.
  EXPECT_TRUE(QString::fromLatin1(kHomePageUrl).startsWith("https://"));
}

TEST(About, TitleVersionAndNoOtherSystem) {
  qvtest::TestApp();
  QString title;
  QStringList texts;
  // The about box is modal, so ShowAbout blocks. This zero-delay timer runs inside its loop, reads
  // the title and labels, then clicks the buttons to close it.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    for (QLabel* l : box->findChildren<QLabel*>()) texts << l->text();
    for (QPushButton* b : box->findChildren<QPushButton*>()) b->click();
  });
  ShowAbout(nullptr);
  EXPECT_EQ(title, "About QvViewer");
  EXPECT_TRUE(texts.contains("QvViewer"));
  EXPECT_TRUE(texts.contains("Version 5.1"));
  EXPECT_FALSE(texts.join('\n').contains("Windows"));
}

}  // namespace
}  // namespace qv
