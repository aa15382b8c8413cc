// The preferences dialog: what it shows from the store, what OK writes and Cancel leaves,
// and how its association page changes the desktop's defaults (only where a box changed).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "../platform/platform_test_env.h"
#include "platform/associations.h"
#include "platform/mimeapps_list.h"
#include "platform/settings_store.h"
#include "viewer/app/preferences.h"
#include "viewer/dialogs/association_items.h"
#include "viewer/dialogs/check_list.h"
#include "viewer/dialogs/preferences_dialog.h"

namespace qv {
namespace {

// Section of mimeapps.list that holds the desktop's default programs.
const QString kDefaults = "Default Applications";

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first. A failed open ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class PreferencesTest : public ::testing::Test {
 protected:
  // The program file starts with a shell line and is owner-executable.
  void SetUp() override {
    qvtest::TestApp();
    program = home.root + "/bin/qvview";
    WriteFile(program, "#!/bin/sh\n");
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Another program already owns JPEG; its desktop entry is installed beside ours.
    WriteFile(home.data + "/applications/other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\n");
    WriteFile(home.config + "/mimeapps.list",
              "[Default Applications]\nimage/jpeg=other.desktop;\n");
  }
  // Finds the named child of type T. A missing child is reported and returned as null.
  template <typename T>
  static T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Index of the association item that lists the extension, or -1.
  static int ItemOf(const QString& extension) {
    const auto& items = AssociationItems();
    for (int i = 0; i < items.size(); ++i)
      if (items[i].extensions.contains(extension)) return i;
    return -1;
  }
  // Reloads mimeapps.list from disk on each call, so checks see what the dialog just wrote.
  QStringList Defaults(const QString& type) const {
    TMimeAppsList list;
    EXPECT_TRUE(list.Load(home.config + "/mimeapps.list"));
    return list.Entries(kDefaults, type);
  }

  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};
  QString program;
};

TEST_F(PreferencesTest, ShowsTheStoredValuesClampedAndTheDefaultsWithoutAStore) {
  {
    // No store exists yet, so every field shows its default.
    TPrefFrm fresh(user, program);
    EXPECT_EQ(fresh.windowTitle(), "Preferences");
    EXPECT_FALSE(Child<QCheckBox>(fresh, "CheckBox1")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(fresh, "CheckBox4")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(fresh, "ShowSS1")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(fresh, "UndoLevels")->value(), 1);
    EXPECT_TRUE(Child<QRadioButton>(fresh, "UseHotKey")->isChecked());
    EXPECT_EQ(Child<QKeySequenceEdit>(fresh, "HotKey1")->keySequence(), QKeySequence("Shift+F10"));
    EXPECT_TRUE(Child<QCheckBox>(fresh, "MinApp")->isChecked());
  }
  auto key = user.OpenKey(kViewerRootKey, true);
  // Stored values are clamped when shown: 999 undo levels becomes 256 and a delay of -4 becomes 1.
  // "True" ticks CheckBox1, and CaptureType 1 selects CapWindow.
  key->WriteString("UndoLevels", "999");
  key->WriteString("CapDelay", "-4");
  key->WriteString("AutoSizeLI", "True");
  key->WriteString("UseDelay", "1");
  key->WriteString("UseHotKey", "0");
  key->WriteString("CaptureType", "1");
  TPrefFrm dialog(user, program);
  EXPECT_EQ(Child<QSpinBox>(dialog, "UndoLevels")->value(), 256);
  EXPECT_EQ(Child<QSpinBox>(dialog, "delay")->value(), 1);
  EXPECT_TRUE(Child<QCheckBox>(dialog, "CheckBox1")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(dialog, "UseDelay")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(dialog, "CapWindow")->isChecked());
  // The fields of the other activation choices are off.
  EXPECT_TRUE(Child<QSpinBox>(dialog, "delay")->isEnabled());
  EXPECT_FALSE(Child<QKeySequenceEdit>(dialog, "HotKey1")->isEnabled());
}

TEST_F(PreferencesTest, ActivationFieldsFollowTheChoiceHoweverItIsMade) {
  TPrefFrm dialog(user, program);
  auto* hotKey = Child<QKeySequenceEdit>(dialog, "HotKey1");
  auto* delay = Child<QSpinBox>(dialog, "delay");
  struct Case {
    const char* choice;
    bool hotKeyOn, delayOn;
  } cases[] = {{"UseDelay", false, true}, {"UseNone", false, false}, {"UseHotKey", true, false}};
  // Each choice enables only its own field; UseNone turns both fields off.
  for (const Case& c : cases) {
    // toggle(), as an assistive tool does it: no clicked signal.
    Child<QRadioButton>(dialog, c.choice)->toggle();
    EXPECT_EQ(hotKey->isEnabled(), c.hotKeyOn) << c.choice;
    EXPECT_EQ(delay->isEnabled(), c.delayOn) << c.choice;
  }
}

TEST_F(PreferencesTest, OkWritesEveryFieldAndCancelWritesNothing) {
  {
    TPrefFrm dialog(user, program);
    // CheckBox1 is stored as AutoSizeLI and ShowSS1 as ShowSplashScreen, as the read-back below
    // shows. Picking UseDelay unselects UseHotKey.
    Child<QSpinBox>(dialog, "UndoLevels")->setValue(7);
    Child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
    Child<QCheckBox>(dialog, "ShowSS1")->setChecked(false);
    Child<QRadioButton>(dialog, "UseDelay")->setChecked(true);
    Child<QSpinBox>(dialog, "delay")->setValue(12);
    Child<QRadioButton>(dialog, "CapWindow")->setChecked(true);
    Child<QCheckBox>(dialog, "MultiCap")->setChecked(true);
    Child<QKeySequenceEdit>(dialog, "HotKey1")->setKeySequence(QKeySequence("Ctrl+Alt+P"));
    dialog.accept();
  }
  TViewerPreferences p = ReadViewerPreferences(user);
  EXPECT_EQ(p.UndoLevels, 7);
  EXPECT_TRUE(p.AutoSizeLI);
  EXPECT_FALSE(p.ShowSplashScreen);
  EXPECT_TRUE(p.UseDelay);
  EXPECT_FALSE(p.UseHotKey);
  EXPECT_EQ(p.CapDelay, 12);
  EXPECT_EQ(p.CaptureType, 1);
  EXPECT_TRUE(p.MultiCap);
  EXPECT_EQ(p.HotKey, QKeySequence("Ctrl+Alt+P"));
  auto key = user.OpenKey(kViewerRootKey, false);
  // Booleans are written as "0" and "1".
  EXPECT_EQ(key->ReadString("ShowSplashScreen"), "0");
  EXPECT_EQ(key->ReadString("AutoSizeLI"), "1");

  // After a cancelled session the store file must be byte for byte the same. The ticked PNG must
  // not have written a desktop entry or a default.
  QByteArray before = ReadFile(user.FileName());
  {
    TPrefFrm dialog(user, program);
    EXPECT_EQ(Child<QSpinBox>(dialog, "UndoLevels")->value(), 7);
    Child<QSpinBox>(dialog, "UndoLevels")->setValue(99);
    Child<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
    dialog.AssociationList().SetChecked(ItemOf("png"), true);
    dialog.reject();
  }
  EXPECT_EQ(ReadFile(user.FileName()), before);
  EXPECT_FALSE(QFile::exists(home.data + "/applications/qvview.desktop"));
  EXPECT_EQ(Defaults("image/png"), QStringList());
}

TEST_F(PreferencesTest, TickingATypeMakesItOursAndLeavesOtherProgramsDefaults) {
  {
    TPrefFrm dialog(user, program);
    // One row per association item. JPEG starts unticked because its default is the other program,
    // not ours.
    EXPECT_EQ(dialog.AssociationList().Count(), int(AssociationItems().size()));
    EXPECT_FALSE(dialog.AssociationList().Checked(ItemOf("jpg")));
    dialog.AssociationList().Box(ItemOf("png"))->toggle();
    dialog.accept();
  }
  // Only PNG changed, so only PNG gets our entry, named after the program file "qvview". JPEG
  // keeps other.desktop.
  EXPECT_EQ(Defaults("image/png"), QStringList{"qvview.desktop"});
  EXPECT_EQ(Defaults("image/jpeg"), QStringList{"other.desktop"});
  QString entry = QString::fromUtf8(ReadFile(home.data + "/applications/qvview.desktop"));
  // Written without quotes; this program path has no space.
  EXPECT_TRUE(entry.contains("\nExec=" + program + " %F\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nComment=QvViewer Image\n"));

  // Next time PNG shows ticked; ticking GIF leaves PNG alone, as the person did.
  {
    TPrefFrm dialog(user, program);
    EXPECT_TRUE(dialog.AssociationList().Checked(ItemOf("png")));
    EXPECT_FALSE(dialog.AssociationList().Checked(ItemOf("gif")));
    // Only changed boxes are written: GIF is added, and PNG, still ticked, is left as it was.
    dialog.AssociationList().SetChecked(ItemOf("gif"), true);
    dialog.accept();
  }
  EXPECT_EQ(Defaults("image/png"), QStringList{"qvview.desktop"});
  EXPECT_EQ(Defaults("image/gif"), QStringList{"qvview.desktop"});
  EXPECT_EQ(Defaults("image/jpeg"), QStringList{"other.desktop"});

  // Select None unticks everything: our own defaults go, while JPEG, whose box was never
  // ticked, keeps the other program.
  {
    TPrefFrm dialog(user, program);
    // Unticking PNG and GIF removes our defaults for them. JPEG was never ticked, so its box did
    // not change and its default stays.
    dialog.AssociationList().SelectNone();
    dialog.accept();
  }
  EXPECT_EQ(Defaults("image/png"), QStringList());
  EXPECT_EQ(Defaults("image/gif"), QStringList());
  EXPECT_EQ(Defaults("image/jpeg"), QStringList{"other.desktop"});
}

TEST_F(PreferencesTest, SelectAllAndNoneButtonsAndTypesThatShareAnEntry) {
  TPrefFrm dialog(user, program);
  TCheckList& list = dialog.AssociationList();
  QPushButton* all = nullptr;
  QPushButton* none = nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text() == "Select All") all = b;
    if (b->text() == "Select None") none = b;
  }
  ASSERT_TRUE(all && none);
  // Select All ticks one box per item.
  all->click();
  EXPECT_EQ(list.CheckedIndexes().size(), int(AssociationItems().size()));
  none->click();
  EXPECT_TRUE(list.CheckedIndexes().isEmpty());
  // BMP and DIB are one type on the desktop: their boxes move together.
  list.Box(ItemOf("bmp"))->toggle();
  EXPECT_TRUE(list.Checked(ItemOf("dib")));
  list.Box(ItemOf("dib"))->toggle();
  EXPECT_FALSE(list.Checked(ItemOf("bmp")));
  EXPECT_EQ(list.CheckedIndexes().size(), 0);
}

TEST_F(PreferencesTest, AMissingProgramIsReportedAndThePreferencesAreStillWritten) {
  // The program does not exist. Save returns false with the error, yet the preferences are still
  // stored: undo levels 5 reads back. No PNG default is written.
  TPrefFrm dialog(user, home.root + "/gone/qvview");
  Child<QSpinBox>(dialog, "UndoLevels")->setValue(5);
  dialog.AssociationList().SetChecked(ItemOf("png"), true);
  QString error;
  EXPECT_FALSE(dialog.Save(&error));
  EXPECT_EQ(error, "Error: Program not found: " + home.root + "/gone/qvview");
  EXPECT_EQ(ReadViewerPreferences(user).UndoLevels, 5);
  EXPECT_EQ(Defaults("image/png"), QStringList());
}

TEST(AssociationItems, TheTwelveClassicItemsThenTheModernOnesAndWhatAChangeWrites) {
  const auto& items = AssociationItems();
  // 15 items: the twelve older ones, then webp, heic/heif and avif.
  ASSERT_EQ(items.size(), 15);
  EXPECT_EQ(items[2].caption, "JPEG - JFIF Compliant (*.jpg, *.jif, *.jpeg)");
  EXPECT_EQ(items[2].extensions, (QStringList{"jpg", "jif", "jpeg"}));
  EXPECT_EQ(items[11].caption, "CompuServe Graphics Interchange (*.gif)");
  EXPECT_EQ(items[12].extensions, (QStringList{"webp"}));
  EXPECT_EQ(items[13].extensions, (QStringList{"heic", "heif"}));
  EXPECT_EQ(items[14].extensions, (QStringList{"avif"}));
  // Every listed extension has to map to a MIME type.
  for (const auto& item : items)
    for (const QString& ext : item.extensions)
      EXPECT_FALSE(MimeTypeOfExtension(ext).isEmpty()) << ext.toStdString();

  QList<bool> before(15, false), after(15, false);
  EXPECT_TRUE(ChangedAssociations(before, after).isEmpty());
  after[2] = true;   // JPEG ticked
  before[6] = true;  // PNG unticked
  after[10] = false;
  // Each extension of a changed item is listed with its new state. Item 2, newly ticked, gives
  // jpg, jif and jpeg true. Item 6, unticked, gives png false. Item 10 is false in both lists, so
  // it is left out.
  QMap<QString, bool> changed = ChangedAssociations(before, after);
  EXPECT_EQ(changed,
            (QMap<QString, bool>{{"jpg", true}, {"jif", true}, {"jpeg", true}, {"png", false}}));
  // Lists of another length (a damaged caller) change nothing beyond what both know.
  EXPECT_EQ(ChangedAssociations({true}, {}).size(), 0);

  // Items 0 and 1 share a type. Index 15 is past the end and gives an empty list.
  EXPECT_EQ(ItemsOfTheSameType(0), (QList<int>{0, 1}));
  EXPECT_EQ(ItemsOfTheSameType(2), (QList<int>{2}));
  EXPECT_TRUE(ItemsOfTheSameType(15).isEmpty());
}

}  // namespace
}  // namespace qv
