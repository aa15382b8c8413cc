// The "Rotate" dialog: the angle its choices give, the preview made from a small copy on a
// worker, the machine-wide settings, and the angles and sizes it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include "../platform/platform_test_env.h"
#include "image/view/pg_image.h"
#include "operation_test_support.h"
#include "platform/settings_store.h"
#include "viewer/dialogs/rotate_dialog.h"

namespace qv {
namespace {

TEST(RotateDialog, StartsRightByNinetyWithThePreviewOn) {
  qvtest::ScopedXdgHome home;
  auto photo = qvtest::Photo(60, 40);
  TRotateFrm d(photo.get());
  EXPECT_EQ(d.windowTitle(), "Rotate");
  EXPECT_FALSE(d.Left());
  EXPECT_EQ(d.Choice(), rc90);
  EXPECT_TRUE(d.PreviewBox()->isChecked());
  EXPECT_EQ(d.Angle().value_or(-1), 90);
  EXPECT_EQ(d.FreeField()->maxLength(), 359);
  EXPECT_EQ(d.FreeField()->text(), "0");
  EXPECT_EQ(d.Preview()->size(), QSize(260, 136));
  EXPECT_EQ(d.Preview()->Stretch(), sAlwaysKAR);
}

TEST(RotateDialog, TheChoicesGiveTheAngleTable) {
  qvtest::ScopedXdgHome home;
  TRotateFrm d(nullptr);
  struct Case {
    int direction;
    TRotateChoice choice;
    const char* free;
    double angle;
  } cases[] = {{0, rc90, "", 90},       {1, rc90, "", 270},       {0, rc180, "", 180},
               {1, rc180, "", 180},     {0, rc270, "", 270},      {1, rc270, "", 90},
               {0, rcFree, "30", 30},   {1, rcFree, "30", 330},   {1, rcFree, "12.5", 347.5},
               {0, rcFree, "400", 400}, {1, rcFree, " -20 ", 380}};
  for (const Case& c : cases) {
    d.DirectionGroup()->Button(c.direction)->click();
    d.DegreeButton(c.choice)->click();
    d.FreeField()->setText(c.free);
    EXPECT_EQ(d.Angle().value_or(-1), c.angle) << c.direction << " " << c.choice << " " << c.free;
  }
  // A free angle that is no number gives none; the fixed choices ignore the field.
  d.FreeField()->setText("abc");
  EXPECT_FALSE(d.Angle());
  d.DegreeButton(rc180)->click();
  EXPECT_EQ(d.Angle().value_or(-1), 180);
}

TEST(RotateDialog, PreviewTurnsASmallCopyAndFollowsTheChoice) {
  qvtest::ScopedXdgHome home;
  auto photo = qvtest::Photo(1200, 600);
  TRotateFrm d(photo.get());
  d.show();
  auto shows = [&](double angle) {
    return [&d, angle] { return d.PreviewAngle() == angle && d.Preview()->CurrentPixelGraphic(); };
  };
  ASSERT_TRUE(qvtest::ProcessUntil(shows(90)));
  // The copy's longer side is the preview's width; a quarter turn swaps the sides.
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic()->Width(), 130);
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic()->Height(), 260);
  d.DirectionGroup()->Button(1)->click();
  ASSERT_TRUE(qvtest::ProcessUntil(shows(270)));
  d.DegreeButton(rc180)->click();
  ASSERT_TRUE(qvtest::ProcessUntil(shows(180)));
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic()->Width(), 260);
  // The preview is the copy turned by nearest pixel: its corner is the picture's far corner.
  auto copy = PreviewCopy(*photo, 260);
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic()->GetPixelColor(0, 0),
            copy->GetPixelColor(copy->Width() - 1, copy->Height() - 1));
  // Typing a free angle does not refresh; choosing "Free" does.
  d.DegreeButton(rcFree)->click();
  ASSERT_TRUE(qvtest::ProcessUntil(shows(360)));
  d.FreeField()->setText("30");
  qvtest::ProcessUntil([] { return false; }, 100);
  EXPECT_EQ(d.PreviewAngle(), 360);
  d.DegreeButton(rcFree)->click();
  ASSERT_TRUE(qvtest::ProcessUntil(shows(330)));
  // Switching the preview off empties it; a free angle that is no number shows nothing.
  d.PreviewBox()->click();
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic(), nullptr);
  d.PreviewBox()->click();
  ASSERT_TRUE(qvtest::ProcessUntil(shows(330)));
  d.FreeField()->setText("x");
  d.DegreeButton(rcFree)->click();
  EXPECT_EQ(d.Preview()->CurrentPixelGraphic(), nullptr);
  EXPECT_FALSE(d.PreviewAngle());
}

TEST(RotatePreviewer, MakesOnlyTheNewestOfManyRequests) {
  auto photo = qvtest::Photo(800, 600);
  std::vector<double> shown;
  TRotatePreviewer previewer(PreviewCopy(*photo, 260),
                             [&](double a, std::unique_ptr<TPixelGraphic> p) {
                               if (p) shown.push_back(a);
                             });
  for (int a = 0; a < 200; ++a) previewer.Request(a);
  ASSERT_TRUE(qvtest::ProcessUntil([&] { return !shown.empty() && shown.back() == 199; }));
  // Requests made while one was turning replaced each other.
  EXPECT_LT(shown.size(), 200u);
}

TEST(RotateDialog, KeepsItsSettingsInTheMachineHive) {
  qvtest::ScopedXdgHome home;
  {
    TRotateFrm d(nullptr);
    d.DirectionGroup()->Button(1)->click();
    d.DegreeButton(rcFree)->click();
    d.FreeField()->setText("30");
    d.PreviewBox()->click();
    d.reject();  // Cancel keeps nothing
  }
  EXPECT_FALSE(SettingsStore(hkLocalMachine).KeyExists(TRotateFrm::kRotateKey));
  {
    TRotateFrm d(nullptr);
    d.DirectionGroup()->Button(1)->click();
    d.DegreeButton(rcFree)->click();
    d.FreeField()->setText("30");
    d.PreviewBox()->click();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  auto key = SettingsStore(hkLocalMachine).OpenKey(TRotateFrm::kRotateKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("ShowRotatePreview").value_or(""), "0");
  EXPECT_EQ(key->ReadString("RotateDir").value_or(""), "1");
  EXPECT_EQ(key->ReadString("90Deg").value_or(""), "0");
  EXPECT_EQ(key->ReadString("180Deg").value_or(""), "0");
  EXPECT_EQ(key->ReadString("270Deg").value_or(""), "0");
  EXPECT_EQ(key->ReadString("FreeDeg").value_or(""), "1");
  EXPECT_EQ(key->ReadString("FreeDegVal").value_or(""), "30");
  EXPECT_FALSE(SettingsStore(hkCurrentUser).KeyExists("SOFTWARE\\QvViewer"));
  TRotateFrm again(nullptr);
  EXPECT_TRUE(again.Left());
  EXPECT_EQ(again.Choice(), rcFree);
  EXPECT_FALSE(again.PreviewBox()->isChecked());
  EXPECT_EQ(again.Angle().value_or(-1), 330);
  // Stored values are untrusted: a direction out of range leaves the default.
  key->WriteString("RotateDir", "7");
  EXPECT_FALSE(TRotateFrm(nullptr).Left());
}

TEST(RotateDialog, RefusesAnAngleThatIsNoNumberAndATurnTooLargeToHold) {
  qvtest::ScopedXdgHome home;
  auto photo = qvtest::Photo(500, 500);
  TRotateFrm d(photo.get());
  bool accepted = false;
  QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
  d.DegreeButton(rcFree)->click();
  d.FreeField()->setText("thirty");
  QString text;
  qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
    text = m.text();
    m.accept();
  });
  d.accept();
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(text.contains("'thirty' is not a valid angle")) << text.toStdString();

  // 500 x 500 fits a 1 MB limit unturned but not turned by 45 degrees (708 x 708).
  uint64_t saved = MaxImageBytes;
  MaxImageBytes = 1 << 20;
  d.FreeField()->setText("45");
  text.clear();
  qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
    text = m.text();
    m.accept();
  });
  d.accept();
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(text.contains("708 x 708 pixels is too large")) << text.toStdString();
  d.DegreeButton(rc90)->click();
  d.accept();
  MaxImageBytes = saved;
  EXPECT_TRUE(accepted);
}

}  // namespace
}  // namespace qv
