// The Image menu's filter and effect commands in a real frame: each dialog's OK lands the
// full-size result on the document (only the selected part with a selection) through the
// worker, Cancel changes nothing at all, effects take pictures of any depth, the colour and
// convolution commands need 24 bits, and the frame's filter settings are read and written.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>

#include "effects/bitmap_effects.h"
#include "effects/dialogs/effect_catalog.h"
#include "effects/dialogs/filter_form.h"
#include "filter_test_support.h"
#include "image/filters/apply_filter.h"
#include "image/filters/conv_filter.h"
#include "image/filters/dialogs/conv_filter_dialogs.h"
#include "image/filters/dialogs/filter_dialog_form.h"
#include "image/filters/filter_tables.h"
#include "image/filters/negative_filter.h"
#include "image/filters/xxx_filter.h"
#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "viewer/commands/command_table.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/filter_commands.h"
#include "viewer/commands/filter_dialog_set.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

using qvtest::CopyOf;
using qvtest::Difference;
using qvtest::Pattern;
using qvtest::ProcessUntil;
using qvtest::WhenModal;

// Each filter keeps its settings under this prefix followed by the filter's name, as Key() builds
// it; the trailing separator is what divides the prefix from that name.
const QString kFilters = QStringLiteral("SOFTWARE\\QvViewer\\Filters\\");

// Each test gets a frame of its own with the filter commands registered. home_ is declared before
// frame_, so it is destroyed after the frame, and whatever the frame writes as it closes still
// lands in it.
class FilterCommands : public ::testing::Test {
 protected:
  void SetUp() override { StartFrame(); }
  void TearDown() override { StopFrame(); }
  // The commands are registered before the frame is shown, so that Action() can find them by id
  // from the first lookup on.
  void StartFrame() {
    frame_ = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    RegisterFilterCommands(*frame_);
    frame_->show();
  }
  // The null check makes a second call a no-op. FilterSettingsLiveWithTheFrame stops the frame
  // itself, and TearDown then calls this again. Each document's jobs are waited for first, so none
  // is still busy when the frame and its documents are destroyed.
  void StopFrame() {
    if (!frame_) return;
    for (TEditForm* d : frame_->Documents()) d->Jobs().Wait();
    frame_.reset();
  }
  // Commands are triggered through the frame and not through a document, so the new child is made
  // the active subwindow for them to act on.
  TEditForm* Document(std::unique_ptr<TPixelGraphic> image) {
    TEditForm* d = frame_->NewChild();
    d->AdoptImage(std::move(image));
    frame_->MdiArea()->setActiveSubWindow(d);
    return d;
  }
  // UpdateStates runs before every lookup, so the enabled flag matches the active document as it
  // is now. ColourAndConvolutionCommandsNeedTwentyFourBits relies on this after it swaps in a
  // 24-bit picture.
  QAction* Action(const char* id) {
    frame_->Commands().UpdateStates();
    return frame_->Commands().Action(id);
  }
  // A disabled command fails the assertion and is never triggered. The ASSERT only leaves this
  // helper, so the test goes on with its own checks.
  void Trigger(const char* id) {
    QAction* a = Action(id);
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  // This waits only for the document's job runner, which is where the commands' results arrive.
  static void WaitIdle(TEditForm* d) {
    ASSERT_TRUE(ProcessUntil([d] { return !d->Jobs().Busy(); }));
  }
  static TPixelGraphic& Image(TEditForm* d) { return *d->View().CurrentPixelGraphic(); }
  // The bounds are set before the selection is switched on, so the selection never covers a stale
  // rectangle.
  static void Select(TEditForm* d, QRect r) {
    d->View().SetSelectionBounds(r.left(), r.top(), r.width(), r.height());
    d->View().SetSelection(true);
  }
  // With create false, a key that is absent gives an empty optional. CancelledDialogsChangeNothing
  // relies on that to prove nothing was written.
  static std::optional<SettingsKey> Key(const QString& name, bool create = false) {
    return SettingsStore(hkCurrentUser).OpenKey(kFilters + name, create);
  }

  qvtest::ScopedXdgHome home_;
  std::unique_ptr<TFrameForm> frame_;
};

// The expected picture is the original negated in place, with the same graphic passed as both
// target and source.
TEST_F(FilterCommands, NegativeOnTheWholePicture) {
  auto original = Pattern(64, 48);
  TEditForm* d = Document(CopyOf(*original));
  WhenModal<TFilterDialogForm>([](TFilterDialogForm& f) { f.accept(); });
  Trigger("FilterNegative");
  WaitIdle(d);
  TNegativeFilter negative;
  ApplyFilter(*original, negative, *original);
  EXPECT_EQ(Difference(Image(d), *original), "");
  EXPECT_TRUE(d->Modified());
}

// Slider 0 drives Table1 and slider 2 drives Table3. The expected picture is built the way a
// selection should be handled: crop 30 x 25 from (10, 20), filter the crop, and paste it back.
// That covers columns 10 to 39 and rows 20 to 44. The final EXPECT_NE shows that the filter really
// changed pixels.
TEST_F(FilterCommands, ColourFilterWithASelectionChangesOnlyThatRectangle) {
  auto original = Pattern(80, 60);
  TEditForm* d = Document(CopyOf(*original));
  QRect part(10, 20, 30, 25);
  Select(d, part);
  WhenModal<TFilterDialogForm>([](TFilterDialogForm& f) {
    f.SliderControl(0)->setValue(40);
    f.SliderControl(2)->setValue(-20);
    f.accept();
  });
  Trigger("AdjustRGB");
  WaitIdle(d);
  TRGBFilter rgb;
  rgb.Table1 = PercentOffsetTable(40);
  rgb.Table3 = PercentOffsetTable(-20);
  auto expected = CopyOf(*original);
  TPixelGraphic crop;
  crop.SetSize(part.width(), part.height(), 3);
  crop.CopyRect(0, 0, part.width(), part.height(), *original, part.left(), part.top());
  ApplyFilter(crop, rgb, crop);
  expected->CopyRect(part.left(), part.top(), part.width(), part.height(), crop, 0, 0);
  EXPECT_EQ(Difference(Image(d), *expected), "");
  EXPECT_NE(Difference(Image(d), *original), "");
}

// A filter the person cancels leaves the picture, its modified flag and the settings alone.
TEST_F(FilterCommands, CancelledDialogsChangeNothing) {
  auto original = Pattern(50, 40);
  TEditForm* d = Document(CopyOf(*original));
  Select(d, QRect(5, 5, 20, 20));
  // Each command returns once its modal dialog has closed.
  bool rejected[3] = {};
  // A handler is queued before each Trigger because the command blocks in its dialog. Each flag
  // shows that its handler actually ran.
  WhenModal<TFilterDialogForm>([&](TFilterDialogForm& f) {
    f.SliderControl(0)->setValue(90);
    f.reject();
    rejected[0] = true;
  });
  Trigger("AdjustBCG");
  WhenModal<TFilterDialogForm>([&](TFilterDialogForm& f) {
    f.SliderControl(1)->setValue(20);
    f.reject();
    rejected[1] = true;
  });
  Trigger("BlurSharpen");
  WhenModal<TFilterForm>([&](TFilterForm& f) {
    f.F1Bar->setValue(200);
    f.reject();
    rejected[2] = true;
  });
  Trigger("EffectDarkness");
  EXPECT_TRUE(rejected[0] && rejected[1] && rejected[2]);
  EXPECT_FALSE(d->Jobs().Busy());
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(Difference(Image(d), *original), "");
  // Only the Darkness and BCG keys are checked for absence. The Blur/Sharpen dialog's key is not
  // looked at here.
  EXPECT_FALSE(Key("Darkness").has_value());
  EXPECT_FALSE(Key("BCG").has_value());
}

// Slider 0 at 110 is a deviation of 1.1 in hundredths, and slider 1 is the percent, 80. The
// reference filter passes false as its second argument, and the command's result must match it on
// the cropped 40 x 30 part.
TEST_F(FilterCommands, ConvolutionOfASelectionUsesNoDistanceWeighting) {
  auto original = Pattern(70, 50);
  TEditForm* d = Document(CopyOf(*original));
  QRect part(20, 10, 40, 30);
  Select(d, part);
  WhenModal<TFilterDialogForm>([](TFilterDialogForm& f) {
    f.SliderControl(0)->setValue(110);
    f.SliderControl(1)->setValue(80);
    f.accept();
  });
  Trigger("BlurSharpen");
  WaitIdle(d);
  TConvFilter sharpen;
  sharpen.SetSharpen(dsGaussian, false, 1.1, 80);
  // filtered starts as a 0 x 0 24-bit graphic. ApplyFilter writes the sharpened crop into it, and
  // that is then pasted back at (20, 10).
  TPixelGraphic crop, filtered;
  crop.SetSize(part.width(), part.height(), 3);
  crop.CopyRect(0, 0, part.width(), part.height(), *original, part.left(), part.top());
  filtered.SetSize(0, 0, 3);
  ApplyFilter(filtered, sharpen, crop);
  auto expected = CopyOf(*original);
  expected->CopyRect(part.left(), part.top(), part.width(), part.height(), filtered, 0, 0);
  EXPECT_EQ(Difference(Image(d), *expected), "");
  EXPECT_TRUE(d->Modified());
}

TEST_F(FilterCommands, ColourAndConvolutionCommandsNeedTwentyFourBits) {
  // PalettePattern gives a picture that is not 24-bit. The colour and blur commands must then be
  // disabled, while the effects and Negative stay enabled.
  TEditForm* d = Document(qvtest::PalettePattern(30, 20));
  for (const char* id :
       {"AdjustBCG", "AdjustHLS", "AdjustRGB", "AdjustCMY", "AdjustHSV", "AdjustYCbCr",
        "BlurSmooth", "BlurGaussian", "BlurSharpen", "BlurContour", "BlurDetail"})
    EXPECT_FALSE(Action(id)->isEnabled()) << id;
  for (const char* id : {"FilterNegative", "EffectGrayscale", "EffectEmboss", "EffectGaussianBlur",
                         "EffectAntiAlias"})
    EXPECT_TRUE(Action(id)->isEnabled()) << id;
  // Adopting a 24-bit picture re-enables the command, which Action() sees because it refreshes the
  // states first.
  d->AdoptImage(Pattern(30, 20));
  EXPECT_TRUE(Action("BlurSharpen")->isEnabled());
}

// Effects read three bytes a pixel: an 8-bit picture is worked on as a 24-bit copy. Without a
// selection the result replaces the picture; with one it goes back into the 8-bit picture.
TEST_F(FilterCommands, EffectsOnAnEightBitPicture) {
  auto original = qvtest::PalettePattern(60, 40);
  TEditForm* d = Document(CopyOf(*original));
  WhenModal<TEffectPreviewForm>([](TEffectPreviewForm& f) { f.accept(); });
  Trigger("EffectEmboss");
  WaitIdle(d);
  auto expected = CopyOf(*original);
  MakeBitmap24(*expected);
  Emboss(TBitmapView(*expected));
  EXPECT_EQ(Difference(Image(d), *expected), "");

  // With a selection, the 8-bit picture keeps its depth. The expected picture is built the same
  // way: a 24-bit crop of 20 x 15 from (10, 10) is greyed and pasted back into an 8-bit copy.
  TEditForm* e = Document(CopyOf(*original));
  QRect part(10, 10, 20, 15);
  Select(e, part);
  WhenModal<TEffectPreviewForm>([](TEffectPreviewForm& f) { f.accept(); });
  Trigger("EffectGrayscale");
  WaitIdle(e);
  EXPECT_EQ(Image(e).BitCountNum(), 2);
  TPixelGraphic crop;
  crop.SetSize(part.width(), part.height(), 3);
  crop.CopyRect(0, 0, part.width(), part.height(), *original, part.left(), part.top());
  Grayscale(TBitmapView(crop));
  auto within = CopyOf(*original);
  within->CopyRect(part.left(), part.top(), part.width(), part.height(), crop, 0, 0);
  EXPECT_EQ(Difference(Image(e), *within), "");
  EXPECT_NE(Difference(Image(e), *original), "");
  EXPECT_TRUE(e->Modified());
}

// The stored Factor1 of 90 must appear on the slider when the dialog opens. The value confirmed
// through the spin box, 120, is then both applied and written back.
TEST_F(FilterCommands, EffectUsesItsStoredSettingsAndKeepsTheConfirmedOnes) {
  Key("Darkness", true)->WriteInteger("Factor1", 90);
  auto original = Pattern(64, 64);
  TEditForm* d = Document(CopyOf(*original));
  int shown = -1;
  WhenModal<TFilterForm>([&](TFilterForm& f) {
    shown = f.F1Bar->value();
    f.F1Spin->setValue(120);
    f.accept();
  });
  Trigger("EffectDarkness");
  WaitIdle(d);
  EXPECT_EQ(shown, 90);
  auto expected = CopyOf(*original);
  Darkness(TBitmapView(*expected), 120);
  EXPECT_EQ(Difference(Image(d), *expected), "");
  EXPECT_EQ(Key("Darkness")->ReadInteger("Factor1"), 120);
  // The form's other stored value is expected to read 0 after OK, since nothing set it.
  EXPECT_EQ(Key("Darkness")->ReadInteger("Strecth"), 0);
}

// 40 x 100 fails on its width alone, and a 100 x 30 selection fails on its height alone, each with
// its own message. Neither document becomes modified.
TEST_F(FilterCommands, AddNoiseNeedsFiftyPixelsEachWay) {
  TEditForm* d = Document(Pattern(40, 100));
  QString text, title;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    title = box.windowTitle();
    box.accept();
  });
  Trigger("EffectAddNoise");
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "To apply noise image must be greater than 50x50");
  TEditForm* e = Document(Pattern(200, 200));
  Select(e, QRect(0, 0, 100, 30));
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    box.accept();
  });
  Trigger("EffectAddNoise");
  EXPECT_EQ(text, "To apply noise selection must be greater than 50x50");
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(e->Modified());
}

// The frame's filter dialogs read their settings when it starts (a value kept under
// "Pecent" is the Detail dialog's percent) and write them when it closes.
TEST_F(FilterCommands, FilterSettingsLiveWithTheFrame) {
  StopFrame();
  Key("Detail", true)->WriteString("Pecent", "30");
  Key("RGB", true)->WriteString("R", "250");  // out of range: limited
  Key("BCG", true)->WriteString("Contrast", "2");
  StartFrame();
  TFilterDialogSet* set = frame_->findChild<TFilterDialogSet*>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Detail->Percent(), 30);
  // The stored R of 250 comes back limited to 100 as the dialog's Red property. That limited value
  // is what gets written back at close.
  EXPECT_EQ(set->findChild<QObject*>("RGBFilterDialog1")->property("Red").toInt(), 100);
  set->Smooth->SetPercent(40);
  StopFrame();
  // Smooth had no stored key. Closing the frame writes the value set here, 40, together with its
  // default deviation. GrayScale's weighting is written as well, although the test never touched
  // it.
  EXPECT_EQ(Key("Smooth")->ReadString("Percent"), "40");
  EXPECT_EQ(Key("Smooth")->ReadString("StdDev"), "1.3");
  EXPECT_EQ(Key("Detail")->ReadString("Pecent"), "30");
  EXPECT_EQ(Key("BCG")->ReadString("Contrast"), "2");
  EXPECT_EQ(Key("RGB")->ReadString("R"), "100");
  EXPECT_EQ(Key("GrayScale")->ReadString("RGBW"), "1");
}

// rows keeps only entries under "&Image" that have an id, in menu order. at() returns rows.size()
// for a row that is absent.
TEST(FilterMenus, ImageMenuOrder) {
  std::vector<std::string> rows;
  for (const TMenuEntry& e : DocumentMenuLayout()) {
    std::string path = e.path;
    // rfind with position 0 can only match at the start, so this is a prefix test.
    if (path.rfind("&Image", 0) == 0 && e.id) rows.push_back(path + " " + e.id);
  }
  auto at = [&rows](const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) - rows.begin();
  };
  EXPECT_LT(at("&Image CanvasSize"), at("&Image FilterNegative"));
  EXPECT_EQ(at("&Image FilterNegative") + 1, at("&Image EffectGrayscale"));
  EXPECT_EQ(at("&Image EffectGrayscale") + 1, at("&Image/&Effects EffectSpray"));
  EXPECT_EQ(at("&Image/&Effects EffectSpotLight") + 1, at("&Image/&Adjust AdjustBCG"));
  EXPECT_EQ(at("&Image/&Adjust AdjustYCbCr") + 1, at("&Image/&Blur BlurSmooth"));
  // A gap of three means exactly two rows sit between BlurDetail and EffectGaussianBlur.
  EXPECT_EQ(at("&Image/&Blur BlurDetail") + 3, at("&Image/&Blur EffectGaussianBlur"));
  EXPECT_LT(at("&Image/&Blur EffectGaussianBlur"), at("&Image/&Colors ColorDepth"));
  // Every effect of the catalog has a command with a caption.
  for (const TEffectSpec& s : EffectSpecs()) {
    ASSERT_NE(FindCommandSpec(s.Id), nullptr) << s.Id;
    // Each absent row counts as rows.size(), so the sum stays below three times the size only when
    // at least one of the three rows exists. With 50 rows, for example, one row at 10 and two
    // absent rows give 10 + 50 + 50 = 110, which is below 150; if all three are absent the sum is
    // 150, which fails.
    EXPECT_LT(at(std::string("&Image/&Effects ") + s.Id) + at(std::string("&Image/&Blur ") + s.Id) +
                  at(std::string("&Image ") + s.Id),
              3 * static_cast<long>(rows.size()))
        << s.Id;
  }
}

}  // namespace
}  // namespace qv
