/*
 * Exercises TIniOut, which binds properties of named objects under a window to string values in a
 * settings store, one table line per binding, along with the text converters for booleans,
 * colours, cursors and shortcuts. The fixture gives each test a private XDG home and a
 * current-user SettingsStore, and Stored reads back whatever Save wrote. Load applies a stored
 * value, or else the line's default, and returns how many lines it applied. Save writes each
 * bindable line's current property and returns how many it wrote. The tests cover line parsing,
 * each converter, a full round trip, broken lines, read-only lines and the choice of hive.
 */
#include <QAction>
#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ini_out.h"
#include "platform/ini_out_values.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// The key most table lines use; the first fixture test checks it is still absent after Load, so
// Load must not create keys.
const char* const kKey = "SOFTWARE\\QvViewer";

// A small form with one component of every property kind the tables bind.
struct Form {
  // Root of the form. Every child below is parented to it, so Qt deletes them with it, and table
  // lines reach them by the object names set in the constructor.
  QWidget window;
  QCheckBox* check = new QCheckBox(&window);
  QSpinBox* spin = new QSpinBox(&window);
  QLineEdit* edit = new QLineEdit(&window);
  QTabWidget* tabs = new QTabWidget(&window);
  QLabel* label = new QLabel(&window);
  QKeySequenceEdit* hotKey = new QKeySequenceEdit(&window);
  // A QAction is no widget, yet a table line can still bind its checked property by name.
  QAction* menuItem = new QAction(&window);
  // A plain widget that carries dynamic properties. They are given values in the constructor
  // because a line naming a property the object lacks fails, as
  // BrokenLinesAreSkippedAndTheRestApplies shows.
  QWidget* swatch = new QWidget(&window);

  Form() {
    window.setObjectName("PrefFrm");
    check->setObjectName("CheckBox1");
    spin->setObjectName("UndoLevels");
    // The spin box clamps whatever is loaded into it, so the range decides which numbers survive a
    // Load; 1 and 42 both fit inside 1 to 256.
    spin->setRange(1, 256);
    edit->setObjectName("LastDirEdit");
    tabs->setObjectName("PageControl1");
    label->setObjectName("Label1");
    hotKey->setObjectName("HotKey1");
    menuItem->setObjectName("MainToolbar1");
    menuItem->setCheckable(true);
    swatch->setObjectName("ForeSwatch");
    swatch->setProperty("color", QColor(Qt::black));
    swatch->setProperty("lines", QStringList());
  }
};

// Fields are component, property, default, key, value name, an unused sixth field and the no-save
// flag. Property names such as Checked, Value and Text are expected to bind Qt's checked, value
// and text. Defaults use enum key names (South), or-ed flags, cursor and colour identifiers, and a
// list joined with '|'. The last two lines write to a subkey.
QStringList Table() {
  return {"CheckBox1;Checked;True;SOFTWARE\\QvViewer;AutoSizeLI;;",
          "UndoLevels;Value;1;SOFTWARE\\QvViewer;UndoLevels;;",
          "LastDirEdit;Text;/home;SOFTWARE\\QvViewer;LastDir;;",
          "PageControl1;tabPosition;South;SOFTWARE\\QvViewer;Tabs;;",
          "Label1;alignment;AlignRight|AlignVCenter;SOFTWARE\\QvViewer;Align;;",
          "HotKey1;keySequence;Shift+F10;SOFTWARE\\QvViewer;HotKey;;",
          "PrefFrm;cursor;crHourGlass;SOFTWARE\\QvViewer;Cursor;;",
          "ForeSwatch;color;clRed;SOFTWARE\\QvViewer\\General;ForeColor;;",
          "ForeSwatch;lines;a|b;SOFTWARE\\QvViewer\\General;CustomColor;;"};
}

// home is declared before user, and members are built in declaration order, so the store is
// created only after the XDG variables point at fresh folders.
class IniOutTest : public ::testing::Test {
 protected:
  // Widgets need the QApplication before any Form is built.
  void SetUp() override { qvtest::TestApp(); }
  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};

  // Opens the key without creating it, so a missing key yields nullopt and never comes into being.
  std::optional<QString> Stored(const QString& key, const QString& value) {
    std::optional<SettingsKey> k = user.OpenKey(key, false);
    return k ? k->ReadString(value) : std::nullopt;
  }
};

// Four fields or an empty text fail to parse, while five are enough and the rest default to empty.
// With nine fields, "C;P;a;b;c;K;V;;1" keeps the extra separators inside the default, which
// becomes "a;b;c", and still finds K, V and the flag 1.
TEST(IniOutLineTest, SplitsSevenFields) {
  struct Case {
    const char* text;
    bool parsed;
    const char* defaultValue;
    const char* value;
    bool noSave;
  } cases[] = {
      {"C;P;D;K;V;R;1", true, "D", "V", true},
      {"C;P;D;K;V;;0", true, "D", "V", false},
      {"C;P;;K;V", true, "", "V", false},
      {"C;P;a;b;c;K;V;;1", true, "a;b;c", "V", true},
      {"C;P;D;K", false, "", "", false},
      {"", false, "", "", false},
  };
  for (const Case& c : cases) {
    std::optional<TIniOutLine> line = TIniOut::ParseLine(c.text);
    ASSERT_EQ(line.has_value(), c.parsed) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->component, "C");
    EXPECT_EQ(line->defaultValue, c.defaultValue) << c.text;
    EXPECT_EQ(line->key, "K") << c.text;
    EXPECT_EQ(line->value, c.value) << c.text;
    EXPECT_EQ(line->noSave, c.noSave) << c.text;
  }
}

// Only the first character counts: "10" is true because it starts with 1, while " 1" and "-1" are
// false because of their first character. An empty text is false.
TEST(IniOutValuesTest, BooleansReadByTheirFirstLetter) {
  for (const char* t : {"1", "T", "Y", "t", "y", "True", "yes", "10"}) EXPECT_TRUE(BoolFromText(t)) << t;
  for (const char* t : {"0", "F", "N", "", "False", "x", " 1", "-1"}) EXPECT_FALSE(BoolFromText(t)) << t;
  EXPECT_EQ(BoolToText(true), "1");
  EXPECT_EQ(BoolToText(false), "0");
}

// Hex and decimal numbers hold red in the low byte, so $FF8000 gives R=0x00, G=0x80, B=0xFF. Any
// value above 16777215 fails. -2147483643 is 0x80000005 in two's complement, and both spellings
// are expected to equal clWindow. Writing prefers a name (clRed); otherwise it gives $00BBGGRR, so
// (0x12,0x34,0x56) becomes $00563412. TestApp is needed because the palette comes from
// QGuiApplication.
TEST(IniOutValuesTest, ColoursAcceptIdentifiersAndNumbers) {
  qvtest::TestApp();
  struct Case {
    const char* text;
    std::optional<QColor> color;
  } cases[] = {
      {"clBlack", QColor(0, 0, 0)},         {"clRed", QColor(255, 0, 0)},
      {"clblue", QColor(0, 0, 255)},        {"clMoneyGreen", QColor(192, 220, 192)},
      {"$000000FF", QColor(255, 0, 0)},     {"$FF8000", QColor(0, 128, 255)},
      {"255", QColor(255, 0, 0)},           {"16777215", QColor(255, 255, 255)},
      {"clWindow", QGuiApplication::palette().color(QPalette::Base)},
      {"-2147483643", QGuiApplication::palette().color(QPalette::Base)},  // 0x80000005
      {"$80000005", QGuiApplication::palette().color(QPalette::Base)},
      {"clNone", QColor()},                 {"16777216", std::nullopt},
      {"clPink", std::nullopt},             {"$GG", std::nullopt},
      {"", std::nullopt},                   {"$-1", std::nullopt},
      {"-5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorFromText(c.text), c.color) << c.text;
  EXPECT_EQ(ColorToText(QColor(255, 0, 0)), "clRed");
  EXPECT_EQ(ColorToText(QColor(0x12, 0x34, 0x56)), "$00563412");
  EXPECT_EQ(ColorToText(QColor()), "clNone");
  EXPECT_EQ(ColorFromText(ColorToText(QColor(1, 2, 3))), QColor(1, 2, 3));
}

// Cursor names ignore case, and numbers map too. Unknown names and numbers give nullopt, as does a
// shape with no name such as BitmapCursor. A shortcut can be text, decimal (8313 is 0x2079) or
// $-hex, and all three are expected to decode the same way.
TEST(IniOutValuesTest, CursorsAndShortCuts) {
  EXPECT_EQ(CursorFromText("crHourGlass"), Qt::WaitCursor);
  EXPECT_EQ(CursorFromText("-21"), Qt::PointingHandCursor);
  EXPECT_EQ(CursorFromText("crdefault"), Qt::ArrowCursor);
  EXPECT_EQ(CursorFromText("-99"), std::nullopt);
  EXPECT_EQ(CursorFromText("crBogus"), std::nullopt);
  EXPECT_EQ(CursorToText(Qt::IBeamCursor), "crIBeam");
  EXPECT_EQ(CursorToText(Qt::BitmapCursor), std::nullopt);
  EXPECT_EQ(ShortCutFromText("Shift+F10"), QKeySequence(Qt::SHIFT | Qt::Key_F10));
  EXPECT_EQ(ShortCutFromText("8313"), QKeySequence(Qt::SHIFT | Qt::Key_F10));  // 0x2079
  EXPECT_EQ(ShortCutFromText("$4041"), QKeySequence(Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(ShortCutFromText("NoSuchKey+"), std::nullopt);
  EXPECT_EQ(ShortCutFromText("$20FF"), std::nullopt);
  EXPECT_EQ(ShortCutToText(QKeySequence(Qt::SHIFT | Qt::Key_F10)), "Shift+F10");
}

// No key exists, so every one of the nine lines falls back to its default, and each counts as
// applied.
TEST_F(IniOutTest, LoadWithoutAKeyAppliesDefaultsAndCreatesNothing) {
  Form form;
  TIniOut ini(&form.window, hkCurrentUser, Table());
  EXPECT_EQ(ini.Load(), 9);
  EXPECT_TRUE(form.check->isChecked());
  EXPECT_EQ(form.spin->value(), 1);
  EXPECT_EQ(form.edit->text(), "/home");
  EXPECT_EQ(form.tabs->tabPosition(), QTabWidget::South);
  EXPECT_EQ(form.label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(form.hotKey->keySequence(), QKeySequence(Qt::SHIFT | Qt::Key_F10));
  EXPECT_EQ(form.window.cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(form.swatch->property("color").value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(form.swatch->property("lines").toStringList(), (QStringList{"a", "b"}));
  EXPECT_FALSE(user.KeyExists(kKey));
}

// Writes through one TIniOut and reads back through a fresh Form, so nothing can come from widget
// state the two share.
TEST_F(IniOutTest, SaveWritesStringsThatLoadBringsBack) {
  Form saved;
  // Starts every component from the table defaults before the changes below.
  TIniOut(&saved.window, hkCurrentUser, Table()).Load();
  saved.check->setChecked(false);
  saved.spin->setValue(42);
  saved.edit->setText("/data/pictures");
  saved.tabs->setTabPosition(QTabWidget::West);
  saved.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  saved.hotKey->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F5));
  saved.window.setCursor(Qt::PointingHandCursor);
  saved.swatch->setProperty("color", QColor(0x12, 0x34, 0x56));
  // The trailing empty item is kept as a trailing '|' in the stored text and comes back on Load.
  saved.swatch->setProperty("lines", QStringList{"ColorA=FFFFFF", "ColorB=000000", ""});
  EXPECT_EQ(TIniOut(&saved.window, hkCurrentUser, Table()).Save(), 9);

  EXPECT_EQ(Stored(kKey, "AutoSizeLI"), "0");
  EXPECT_EQ(Stored(kKey, "UndoLevels"), "42");
  EXPECT_EQ(Stored(kKey, "Tabs"), "West");
  EXPECT_EQ(Stored(kKey, "HotKey"), "Ctrl+F5");
  EXPECT_EQ(Stored(kKey, "Cursor"), "crHandPoint");
  EXPECT_EQ(Stored("SOFTWARE\\QvViewer\\General", "ForeColor"), "$00563412");
  // The list is stored as its items joined with '|'.
  EXPECT_EQ(Stored("SOFTWARE\\QvViewer\\General", "CustomColor"), "ColorA=FFFFFF|ColorB=000000|");

  Form loaded;
  EXPECT_EQ(TIniOut(&loaded.window, hkCurrentUser, Table()).Load(), 9);
  EXPECT_FALSE(loaded.check->isChecked());
  EXPECT_EQ(loaded.spin->value(), 42);
  EXPECT_EQ(loaded.edit->text(), "/data/pictures");
  EXPECT_EQ(loaded.tabs->tabPosition(), QTabWidget::West);
  EXPECT_EQ(loaded.label->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(loaded.hotKey->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F5));
  EXPECT_EQ(loaded.window.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(loaded.swatch->property("color").value<QColor>(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(loaded.swatch->property("lines").toStringList(),
            (QStringList{"ColorA=FFFFFF", "ColorB=000000", ""}));
}

// Five lines lack a component, a property, a key or a value name, or name an object or property
// that does not exist. UndoLevels holds text that is no number, and E has an unknown colour
// default and no stored value. Only F ("Yes" reads true) and LastDir apply, giving 2.
TEST_F(IniOutTest, BrokenLinesAreSkippedAndTheRestApplies) {
  Form form;
  user.OpenKey(kKey, true)->WriteString("UndoLevels", "many");
  // An integer where a string is expected counts as missing, so the "/fallback" default applies.
  user.OpenKey(kKey, true)->WriteInteger("LastDir", 7);  // wrong kind: reads as missing
  TIniOut ini(&form.window, hkCurrentUser,
              {"NoSuchComponent;Checked;1;SOFTWARE\\QvViewer;A;;",
               "CheckBox1;NoSuchProperty;1;SOFTWARE\\QvViewer;B;;",
               "CheckBox1;Checked;1;;C;;",
               "CheckBox1;Checked;1;SOFTWARE\\QvViewer;;;",
               ";Checked;1;SOFTWARE\\QvViewer;D;;",
               "UndoLevels;Value;1;SOFTWARE\\QvViewer;UndoLevels;;",
               "ForeSwatch;color;clNoSuchColour;SOFTWARE\\QvViewer;E;;",
               "CheckBox1;Checked;Yes;SOFTWARE\\QvViewer;F;;",
               "LastDirEdit;text;/fallback;SOFTWARE\\QvViewer;LastDir;;"});
  // A stored value that does not parse fails the line instead of falling back to the default "1",
  // so 5 stays.
  form.spin->setValue(5);
  EXPECT_EQ(ini.Load(), 2);
  EXPECT_EQ(form.spin->value(), 5);  // "many" is no number: the line failed, the value stays
  EXPECT_TRUE(form.check->isChecked());
  EXPECT_EQ(form.edit->text(), "/fallback");
  // Saving skips only what is missing: the line with the bad colour default is written.
  EXPECT_EQ(ini.Save(), 4);
}

// The frame's general table reads "ShowToolbar" into two places and writes it from one.
TEST_F(IniOutTest, NoSaveLinesAreReadButNeverWritten) {
  // The first line has the no-save flag 1: both lines load "0", but only the QAction line is
  // saved.
  Form form;
  QStringList table{"PrefFrm;visible;True;SOFTWARE\\QvViewer\\General;ShowToolbar;;1",
                    "MainToolbar1;checked;True;SOFTWARE\\QvViewer\\General;ShowToolbar;;"};
  TIniOut ini(&form.window, hkCurrentUser, table);
  user.OpenKey("SOFTWARE\\QvViewer\\General", true)->WriteString("ShowToolbar", "0");
  // The window is shown first so that hiding it through the loaded "0" can be seen.
  form.window.show();
  EXPECT_EQ(ini.Load(), 2);
  EXPECT_FALSE(form.window.isVisible());
  EXPECT_FALSE(form.menuItem->isChecked());
  form.window.show();
  form.menuItem->setChecked(true);
  EXPECT_EQ(ini.Save(), 1);
  EXPECT_EQ(Stored("SOFTWARE\\QvViewer\\General", "ShowToolbar"), "1");
  // A table holding only the no-save line has nothing to write.
  TIniOut readOnly(&form.window, hkCurrentUser, {table[0]});
  // The key is deleted so the check can prove such a Save creates nothing.
  user.DeleteKey("SOFTWARE\\QvViewer\\General");
  EXPECT_EQ(readOnly.Save(), 0);
  EXPECT_FALSE(user.KeyExists("SOFTWARE\\QvViewer\\General"));
}

// The table's hive decides the store: a hkLocalMachine table writes to the machine store and
// leaves the user store untouched.
TEST_F(IniOutTest, EachTableWritesItsOwnHive) {
  Form form;
  form.edit->setText("/mnt");
  QStringList table{"LastDirEdit;Text;;SOFTWARE\\QvViewer\\QvBrowser;LastDir;;"};
  EXPECT_EQ(TIniOut(&form.window, hkLocalMachine, table).Save(), 1);
  EXPECT_FALSE(user.KeyExists("SOFTWARE\\QvViewer\\QvBrowser"));
  SettingsStore machine(hkLocalMachine);
  EXPECT_EQ(machine.OpenKey("SOFTWARE\\QvViewer\\QvBrowser", false)->ReadString("LastDir"), "/mnt");
}

}  // namespace
