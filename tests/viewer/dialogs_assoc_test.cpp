// The start-up association question: when it is due, what Yes writes, what a missing
// program gives, and how "Never display this message again" is kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>

#include "../platform/platform_test_env.h"
#include "platform/associations.h"
#include "platform/mimeapps_list.h"
#include "platform/settings_store.h"
#include "viewer/dialogs/assoc_dialog.h"

namespace qv {
namespace {

// Each test gets a temporary home and an empty, owner-executable file. Its name contains a space,
// which the Exec line checked below quotes.
class AssocQuestion : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::TestApp();
    program = home.root + "/bin/qv view";
    QDir().mkpath(home.root + "/bin");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};
  QString program;
};

TEST_F(AssocQuestion, DueUntilEveryMainTypeIsOursAndYesMakesThemOurs) {
  TAssociations assoc(program);
  // In a fresh home none of the startup types are associated.
  EXPECT_FALSE(StartupTypesAssociated(assoc));
  // Some of them ours is not enough.
  ASSERT_TRUE(assoc.Apply({{"bmp", true}, {"png", true}}, "QvViewer Image"));
  EXPECT_FALSE(StartupTypesAssociated(assoc));
  QStringList reported;
  // The callback would receive one message per type that failed; here none fail.
  EXPECT_TRUE(AssociateStartupTypes(assoc, [&](const QString& e) { reported << e; }));
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(StartupTypesAssociated(assoc));
  for (const QString& ext : StartupAssociationExtensions())
    EXPECT_TRUE(assoc.IsAssociated(ext)) << ext.toStdString();
  QFile entry(assoc.DesktopEntryFile());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(entry.readAll());
  EXPECT_TRUE(text.contains("\nComment=QvViewer File\n"));
  // The program path is written in quotes, followed by %F.
  EXPECT_TRUE(text.contains("\nExec=\"" + program + "\" %F\n")) << text.toStdString();
  // The eight types the question covers, in this order.
  EXPECT_EQ(StartupAssociationExtensions(),
            (QStringList{"bmp", "jpg", "gif", "png", "pcx", "dcx", "tga", "tif"}));
}

TEST_F(AssocQuestion, AMissingProgramIsReportedForEachTypeAndNothingIsWritten) {
  // The path does not exist. Each of the 8 types reports the same message, and neither the desktop
  // entry nor the mimeapps file is created.
  TAssociations gone(home.root + "/nowhere/qvview");
  QStringList reported;
  EXPECT_FALSE(AssociateStartupTypes(gone, [&](const QString& e) { reported << e; }));
  ASSERT_EQ(reported.size(), 8);
  for (const QString& e : reported)
    EXPECT_EQ(e, "Error: Program not found: " + home.root + "/nowhere/qvview");
  EXPECT_FALSE(QFile::exists(gone.DesktopEntryFile()));
  EXPECT_FALSE(QFile::exists(gone.MimeAppsFile()));
}

TEST_F(AssocQuestion, NeverAgainIsReadAtTheStartAndKeptAtTheEnd) {
  // Stored value and whether the question is suppressed. Only "1" and "True" suppress it; an
  // absent value, "0", an empty string and "no" do not.
  struct Case {
    const char* stored;  // null: absent
    bool suppressed;
  } cases[] = {{nullptr, false}, {"1", true}, {"0", false},
               {"True", true},   {"", false}, {"no", false}};
  for (const Case& c : cases) {
    auto key = user.OpenKey(kAssocQuestionKey, true);
    // The old value is removed each round, so the null case really reads an absent value.
    key->DeleteValue("ShowAssocDialog");
    if (c.stored) key->WriteString("ShowAssocDialog", c.stored);
    EXPECT_EQ(AssociationQuestionSuppressed(user), c.suppressed) << (c.stored ? c.stored : "-");
  }
  {
    // The block ends the dialog's life, and that is when the box state is kept: ticked is stored
    // as "1".
    TAssocDialog question(user, program);
    EXPECT_EQ(question.windowTitle(), "QvViewer");
    EXPECT_FALSE(question.NeverAgain().isChecked());
    question.NeverAgain().toggle();
  }
  EXPECT_EQ(user.OpenKey(kAssocQuestionKey, false)->ReadString("ShowAssocDialog"), "1");
  EXPECT_TRUE(AssociationQuestionSuppressed(user));
  {
    TAssocDialog question(user, program);
    // The dialog reads the stored "1" back as a ticked box.
    EXPECT_TRUE(question.NeverAgain().isChecked());
    question.NeverAgain().setChecked(false);
  }
  // Unticking stores "0" rather than removing the value.
  EXPECT_EQ(user.OpenKey(kAssocQuestionKey, false)->ReadString("ShowAssocDialog"), "0");
}

TEST_F(AssocQuestion, YesAssociatesAndCloses) {
  TAssocDialog question(user, program);
  question.show();
  // The Yes action associates every startup type with the program, accepts the dialog and hides
  // it.
  question.Associate();
  EXPECT_EQ(question.result(), QDialog::Accepted);
  EXPECT_FALSE(question.isVisible());
  EXPECT_TRUE(StartupTypesAssociated(TAssociations(program)));
}

}  // namespace
}  // namespace qv
