// The "Resize" dialog: its starting state, the aspect-ratio rules, the size it gives, the
// settings it keeps, and the sizes it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

#include "../platform/platform_test_env.h"
#include "operation_test_support.h"
#include "platform/settings_store.h"
#include "viewer/dialogs/resize_dialog.h"

namespace qv {
namespace {

// Opens the key that holds the dialog's kept field values, through the same settings store the
// dialog itself uses. An empty optional means the key could not be opened, which the test treats
// as nothing having been kept.
std::optional<SettingsKey> FieldsKey() {
  return SettingsStore(hkCurrentUser).OpenKey(TResizeForm::kResizeFieldsKey, false);
}

TEST(ResizeDialog, StartsFromTheCurrentSize) {
  // Each test runs under its own scoped home, so no settings are left over from another test. The
  // defaults checked here depend on there being none.
  qvtest::ScopedXdgHome home;
  TResizeForm d(640, 480);
  EXPECT_EQ(d.windowTitle(), "Resize");
  EXPECT_EQ(d.findChild<QLabel*>("CWidth")->text(), "640");
  EXPECT_EQ(d.findChild<QLabel*>("CHeight")->text(), "480");
  // The ratio starts as width over height: 640 / 480 = 1.3333…, shown to 14 decimal places.
  EXPECT_EQ(d.RatioField()->text(), "1.33333333333333");
  EXPECT_TRUE(d.PixelButton()->isChecked());
  EXPECT_TRUE(d.KeepAspectBox()->isChecked());
  // There are seven kernels and Lanczos is preselected. The settings tests show Lanczos at index
  // 5, and index 4 is B-Spline.
  EXPECT_EQ(d.FilterList()->count(), 7);
  EXPECT_EQ(d.FilterList()->currentText(), "Lanczos");
  EXPECT_EQ(d.FilterList()->itemText(4), "B-Spline");
  EXPECT_EQ(d.WidthField()->value(), 640);
  EXPECT_EQ(d.HeightField()->value(), 480);
  EXPECT_TRUE(d.WidthField()->isEnabled());
  EXPECT_FALSE(d.WidthPercentField()->isEnabled());
  // The fields have no practical limit: sizes are judged on OK.
  EXPECT_LE(d.WidthField()->minimum(), 0);
  EXPECT_GE(d.WidthField()->maximum(), 999999999);
}

TEST(ResizeDialog, KeepsTheAspectRatioWhileChecked) {
  qvtest::ScopedXdgHome home;
  TResizeForm d(640, 480);
  // With the box checked, a new height sets the width from the ratio: 300 × 1.3333 = 400.
  d.HeightField()->setValue(300);
  EXPECT_EQ(d.WidthField()->value(), 400);
  // A new width sets the height the other way: 320 / 1.3333 = 240.
  d.WidthField()->setValue(320);
  EXPECT_EQ(d.HeightField()->value(), 240);
  // In the percent fields, keeping the aspect means both fields hold the same percentage.
  d.WidthPercentField()->setValue(50);
  EXPECT_EQ(d.HeightPercentField()->value(), 50);
  d.HeightPercentField()->setValue(30);
  EXPECT_EQ(d.WidthPercentField()->value(), 30);
  // Unchecked the fields are free; checking it again runs the height rule and the percent rule.
  d.KeepAspectBox()->click();
  d.HeightField()->setValue(300);
  d.WidthPercentField()->setValue(70);
  EXPECT_EQ(d.WidthField()->value(), 320);
  EXPECT_EQ(d.HeightPercentField()->value(), 30);
  // Checking the box again recomputes the width from the height (300 → 400) and copies the width
  // percent of 70 into the height percent.
  d.KeepAspectBox()->click();
  EXPECT_EQ(d.WidthField()->value(), 400);
  EXPECT_EQ(d.HeightPercentField()->value(), 70);
  // Rounding to the nearest, halves to even: 2.5 x 3 = 7.5 -> 8, 2.5 x 5 = 12.5 -> 12.
  d.RatioField()->setText("2.5");
  d.HeightField()->setValue(3);
  EXPECT_EQ(d.WidthField()->value(), 8);
  d.HeightField()->setValue(5);
  EXPECT_EQ(d.WidthField()->value(), 12);
}

TEST(ResizeDialog, ARatioThatIsNoNumberIsReportedAndTheDialogStays) {
  qvtest::ScopedXdgHome home;
  TResizeForm d(640, 480);
  // None of these is a usable ratio: not a number, zero, negative, or infinite.
  for (const char* bad : {"abc", "0", "-2", "inf"}) {
    d.RatioField()->setText(bad);
    QString text;
    // The message box is answered from inside its own modal loop, so the dialog does not block the
    // test.
    qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
      text = m.text();
      m.accept();
    });
    // A height change makes the dialog read the ratio, which raises the message. The width must
    // stay at 640 because no width was computed.
    d.HeightField()->setValue(d.HeightField()->value() + 1);
    EXPECT_TRUE(text.contains("is not a valid ratio")) << bad << ": " << text.toStdString();
    EXPECT_EQ(d.WidthField()->value(), 640) << bad;
  }
}

TEST(ResizeDialog, PercentSizesRoundHalvesToEven) {
  qvtest::ScopedXdgHome home;
  struct Case {
    int w, h, pw, ph;
    int64_t nw, nh;
  } cases[] = {{640, 480, 50, 50, 320, 240},
               {641, 643, 50, 50, 320, 322},
               {100, 100, 250, 1, 250, 1},
               {3, 3, 50, 50, 2, 2},
               {640, 480, 0, 50, 0, 240}};
  for (const Case& c : cases) {
    TResizeForm d(c.w, c.h);
    // Percent mode disables the pixel fields and enables the percent ones. The box is unchecked
    // next so that the two percentages can differ.
    d.PercentButton()->click();
    EXPECT_FALSE(d.PixelButton()->isChecked());
    EXPECT_FALSE(d.WidthField()->isEnabled());
    EXPECT_TRUE(d.HeightPercentField()->isEnabled());
    d.KeepAspectBox()->setChecked(false);
    d.WidthPercentField()->setValue(c.pw);
    d.HeightPercentField()->setValue(c.ph);
    EXPECT_EQ(d.NewWidth(), c.nw) << c.w << " at " << c.pw;
    EXPECT_EQ(d.NewHeight(), c.nh) << c.h << " at " << c.ph;
  }
}

TEST(ResizeDialog, KeepsItsSettings) {
  qvtest::ScopedXdgHome home;
  {
    TResizeForm d(640, 480);
    d.KeepAspectBox()->setChecked(false);
    d.WidthField()->setValue(123);
    d.HeightField()->setValue(45);
    d.WidthPercentField()->setValue(60);
    d.HeightPercentField()->setValue(70);
    d.PercentButton()->click();
    d.FilterList()->setCurrentIndex(2);
    // Cancel closes the dialog and writes only the fields key; the kernel key is checked next.
    d.reject();  // closing keeps the fields, only OK keeps the kernel
  }
  auto key = FieldsKey();
  ASSERT_TRUE(key);
  // The height field is "xAbs" and the width field "yAbs".
  EXPECT_EQ(key->ReadString("xAbs").value_or(""), "45");
  EXPECT_EQ(key->ReadString("yAbs").value_or(""), "123");
  EXPECT_EQ(key->ReadString("xRel").value_or(""), "60");
  EXPECT_EQ(key->ReadString("yRel").value_or(""), "70");
  // Checkboxes and radio buttons are kept as the strings "0" and "1".
  EXPECT_EQ(key->ReadString("KAR").value_or(""), "0");
  EXPECT_EQ(key->ReadString("PixelResize").value_or(""), "0");
  EXPECT_EQ(key->ReadString("PercentResize").value_or(""), "1");
  EXPECT_FALSE(SettingsStore(hkCurrentUser).KeyExists(TResizeForm::kResizeKey));
  {
    TResizeForm d(640, 480);
    EXPECT_EQ(d.WidthField()->value(), 123);
    EXPECT_EQ(d.HeightField()->value(), 45);
    EXPECT_EQ(d.HeightPercentField()->value(), 70);
    EXPECT_TRUE(d.PercentButton()->isChecked());
    EXPECT_FALSE(d.KeepAspectBox()->isChecked());
    // The kernel chosen before Cancel (index 2) was not kept, so the dialog starts from the
    // default Lanczos at index 5.
    EXPECT_EQ(d.FilterList()->currentIndex(), 5);
    d.FilterList()->setCurrentIndex(2);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  auto resize = SettingsStore(hkCurrentUser).OpenKey(TResizeForm::kResizeKey, false);
  ASSERT_TRUE(resize);
  // OK keeps the kernel as the integer ResizeType, and a fresh dialog starts from it.
  EXPECT_EQ(resize->ReadInteger("ResizeType").value_or(-1), 2);
  EXPECT_EQ(TResizeForm(10, 10).FilterIndex(), 2);
}

TEST(ResizeDialog, StoredValuesAreUntrusted) {
  qvtest::ScopedXdgHome home;
  auto fields = SettingsStore(hkCurrentUser).OpenKey(TResizeForm::kResizeFieldsKey, true);
  // "abc" is written under the height field's name and cannot be read as a number. The percent
  // value is far beyond any sensible percentage. Both are ignored: the height stays 480 and the
  // height percent 100.
  fields->WriteString("xAbs", "abc");
  fields->WriteString("yRel", "99999999999999");
  auto key = SettingsStore(hkCurrentUser).OpenKey(TResizeForm::kResizeKey, true);
  // Kernel indexes outside the list's 0–6 range fall back to the default, 5.
  for (int32_t stored : {99, -1}) {
    key->WriteInteger("ResizeType", stored);
    TResizeForm d(640, 480);
    EXPECT_EQ(d.FilterIndex(), 5) << stored;
    EXPECT_EQ(d.HeightField()->value(), 480);
    EXPECT_EQ(d.HeightPercentField()->value(), 100);
  }
}

TEST(ResizeDialog, RefusesSizesThatCannotBeMade) {
  qvtest::ScopedXdgHome home;
  struct Case {
    int w, h;
    const char* says;
  } cases[] = {{100000, 100000, "is too large"},
               {0, 240, "at least 1 pixel"},
               {-5, 5, "at least 1 pixel"},
               {999999999, 1, "is too large"}};
  for (const Case& c : cases) {
    TResizeForm d(640, 480);
    d.KeepAspectBox()->setChecked(false);
    d.WidthField()->setValue(c.w);
    d.HeightField()->setValue(c.h);
    bool accepted = false;
    // This flag is set only if the dialog really closes with OK, not merely because accept() was
    // called.
    QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
    QString text;
    qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
      text = m.text();
      m.accept();
    });
    d.accept();
    EXPECT_FALSE(accepted) << c.w << "x" << c.h;
    EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
  }
  // A percentage can ask for too much as well.
  TResizeForm d(640, 480);
  d.PercentButton()->click();
  // With the box checked the height percent follows. The sizes are 640 × 9999.99 = 6399993.6 →
  // 6399994 and 480 × 9999.99 = 4799995.2 → 4799995, which the message quotes.
  d.WidthPercentField()->setValue(999999);
  EXPECT_EQ(d.HeightPercentField()->value(), 999999);
  QString text;
  qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
    text = m.text();
    m.accept();
  });
  d.accept();
  EXPECT_TRUE(text.contains("6399994 x 4799995 pixels is too large")) << text.toStdString();
}

}  // namespace
}  // namespace qv
