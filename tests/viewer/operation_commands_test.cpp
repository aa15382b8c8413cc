// The four image-operation commands in a real frame: each dialog is modal over the document
// it was started on and its work lands there (Resize in a new window), on the worker, with
// Cancel leaving the picture as it was, and over-large sizes refused before any work.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "image/view/pg_image.h"
#include "operation_test_support.h"
#include "platform/settings_store.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/operation_commands.h"
#include "viewer/commands/operation_images.h"
#include "viewer/dialogs/canvas_size_dialog.h"
#include "viewer/dialogs/color_depth_dialog.h"
#include "viewer/dialogs/resize_dialog.h"
#include "viewer/dialogs/rotate_dialog.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Photo;
using qvtest::ProcessUntil;
using qvtest::WhenModal;

// Makes a separate graphic holding g's picture through Assign. Tests keep it as the reference to
// compare against after the document has taken its own image.
std::unique_ptr<TPixelGraphic> CopyOf(TPixelGraphic& g) {
  auto c = std::make_unique<TPixelGraphic>();
  c->Assign(&g);
  return c;
}

// Each test gets a fresh, shown frame with the four operation commands registered. Documents are
// added to it through Document.
class OperationCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    RegisterOperationCommands(*frame_);
    frame_->show();
  }
  // Every document's jobs are waited on before the frame is destroyed, so no job is still running
  // while its document is torn down.
  void TearDown() override {
    for (TEditForm* d : frame_->Documents()) d->Jobs().Wait();
    frame_.reset();
  }

  // A named, unmodified document showing `image`; `original` keeps a copy.
  TEditForm* Document(std::unique_ptr<TPixelGraphic> image,
                      std::unique_ptr<TPixelGraphic>* original = nullptr) {
    // The copy has to be taken before the image is moved into the document.
    if (original) *original = CopyOf(*image);
    TEditForm* d = frame_->NewChild();
    d->AdoptImage(std::move(image));
    d->SetDocCaption(QStringLiteral("/pictures/%1.png").arg(frame_->Documents().size()));
    return d;
  }
  void Activate(TEditForm* d) { frame_->MdiArea()->setActiveSubWindow(d); }
  QAction* Action(const char* id) {
    // Action states are refreshed first, so enabled reflects the current documents and running
    // jobs.
    frame_->Commands().UpdateStates();
    return frame_->Commands().Action(id);
  }
  void Trigger(const char* id) {
    QAction* a = Action(id);
    // Inside a void helper, ASSERT only leaves Trigger. The test itself goes on.
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  static void WaitIdle(TEditForm* d) {
    // Keeps processing events until the document's jobs are idle. The test fails if ProcessUntil
    // gives up first.
    ASSERT_TRUE(ProcessUntil([d] { return !d->Jobs().Busy(); }));
  }
  static TPixelGraphic& Image(TEditForm* d) { return *d->View().CurrentPixelGraphic(); }

  qvtest::ScopedXdgHome home_;
  std::unique_ptr<TFrameForm> frame_;
};

TEST_F(OperationCommands, ResizeOpensTheResultInANewWindow) {
  std::unique_ptr<TPixelGraphic> original;
  TEditForm* a = Document(Photo(640, 480), &original);
  // The handler is installed before Trigger, because the dialog runs modally inside the trigger.
  // 50 percent of 640x480 is 320x240. Filter index 5 is lanczos, following the kernel name order
  // used in the images test.
  WhenModal<TResizeForm>([](TResizeForm& d) {
    d.PercentButton()->click();
    d.WidthPercentField()->setValue(50);
    d.accept();
  });
  Trigger("Resize");
  WaitIdle(a);
  ASSERT_EQ(frame_->Documents().size(), 2);
  TEditForm* result = frame_->ActiveDocument();
  ASSERT_NE(result, a);
  EXPECT_TRUE(result->Caption().startsWith("Untitled"));
  auto expected = ResizedImage(*CopyOf(*original), 320, 240, 5, {});
  EXPECT_EQ(Difference(Image(result), *expected), "");
  EXPECT_EQ(Difference(Image(a), *original), "");
  EXPECT_FALSE(a->Modified());
}

TEST_F(OperationCommands, RotateLandsOnItsOwnDocumentWhicheverIsActive) {
  std::unique_ptr<TPixelGraphic> originalA, originalB;
  TEditForm* a = Document(Photo(60, 40), &originalA);
  TEditForm* b = Document(Photo(30, 30, 9), &originalB);
  Activate(a);
  bool modal = false;
  QSize preview;
  // The dialog must be modal and parented to a, and its preview must be 40x60, which is a's 60x40
  // with the sides swapped. b is 30x30, so a preview made from it would be square. Direction
  // button 1 with 30 degrees free gives RotationAngle's left turn of 330. Making b active before
  // accept checks that the work still lands on a.
  WhenModal<TRotateFrm>([&](TRotateFrm& d) {
    modal = d.windowModality() != Qt::NonModal && d.parentWidget() == a;
    // The preview is made from this document's picture, not the active one's.
    ProcessUntil([&] { return d.PreviewAngle().has_value(); });
    if (TPixelGraphic* p = d.Preview()->CurrentPixelGraphic()) preview = {p->Width(), p->Height()};
    d.DirectionGroup()->Button(1)->click();
    d.DegreeButton(rcFree)->click();
    d.FreeField()->setText("30");
    frame_->MdiArea()->setActiveSubWindow(b);
    d.accept();
  });
  Trigger("Rotate");
  WaitIdle(a);
  EXPECT_TRUE(modal);
  EXPECT_EQ(preview, QSize(40, 60));
  auto expected = RotatedImage(*originalA, 330, {});
  EXPECT_EQ(Difference(Image(a), *expected), "");
  EXPECT_TRUE(a->Modified());
  EXPECT_EQ(Difference(Image(b), *originalB), "");
  EXPECT_FALSE(b->Modified());
}

// The background is set to another colour, so the test shows that the canvas uses the foreground.
// Centring 100x50 in 120x80 puts left at 10 and top at 15. Source (0,0) lands at (10,15) and
// (99,49) at (109,64). The checked points with x 9 or 110, or y 14 or 65, lie in the border. A
// palette source still gives a 24-bit canvas.
TEST_F(OperationCommands, CanvasFillsWithTheForegroundColour) {
  const TRGB fill = RGB(0x40, 0x80, 0xC0);
  frame_->SetDrawColor(csForeground, fill);
  frame_->SetDrawColor(csBackground, RGB(1, 2, 3));
  std::unique_ptr<TPixelGraphic> original;
  TEditForm* a = Document(qvtest::PalettePhoto(100, 50), &original);
  WhenModal<TCanvasSize>([](TCanvasSize& d) {
    d.CenterVBox()->click();
    d.CenterHBox()->click();
    d.WidthField()->setValue(120);
    d.HeightField()->setValue(80);
    d.accept();
  });
  Trigger("CanvasSize");
  WaitIdle(a);
  TPixelGraphic& g = Image(a);
  ASSERT_EQ(g.Width(), 120);
  ASSERT_EQ(g.Height(), 80);
  EXPECT_EQ(g.BitCountNum(), 3);
  EXPECT_EQ(g.GetPixelColor(10, 15), original->GetPixelColor(0, 0));
  EXPECT_EQ(g.GetPixelColor(109, 64), original->GetPixelColor(99, 49));
  for (QPoint p : {QPoint(0, 0), QPoint(9, 40), QPoint(110, 40), QPoint(60, 14), QPoint(60, 65)})
    EXPECT_EQ(g.GetPixelColor(p.x(), p.y()), fill) << p.x() << "," << p.y();
  EXPECT_TRUE(a->Modified());
}

TEST_F(OperationCommands, ColorDepthReplacesThePicture) {
  std::unique_ptr<TPixelGraphic> original;
  TEditForm* a = Document(Photo(64, 48), &original);
  WhenModal<TColors>([](TColors& d) {
    EXPECT_EQ(d.CurrentDepthLabel()->text(), "Current Color Depth: True Color");
    d.DepthButton(2)->click();
    d.Colors8Field()->setValue(200);
    d.accept();
  });
  Trigger("ColorDepth");
  WaitIdle(a);
  // systemColors is true in the expected choice because the dialog opens with the system-colours
  // box checked.
  auto expected = ColorDepthImage(*original, {2, pNone, 200, true, true, true}, {});
  EXPECT_EQ(Image(a).BitCountNum(), 2);
  EXPECT_EQ(Difference(Image(a), *expected), "");
  EXPECT_TRUE(a->Modified());
}

TEST_F(OperationCommands, CancelInADialogChangesNothing) {
  std::unique_ptr<TPixelGraphic> original;
  TEditForm* a = Document(Photo(50, 40), &original);
  for (const char* id : {"Resize", "Rotate", "CanvasSize", "ColorDepth"}) {
    // Waiting for the QDialog base type catches whichever of the four dialogs opens, and rejecting
    // it must start no job.
    WhenModal<QDialog>([](QDialog& d) { d.reject(); });
    Trigger(id);
    EXPECT_FALSE(a->Jobs().Busy()) << id;
    EXPECT_EQ(Difference(Image(a), *original), "") << id;
    EXPECT_FALSE(a->Modified()) << id;
    EXPECT_EQ(frame_->Documents().size(), 1) << id;
  }
}

TEST_F(OperationCommands, CancelledWorkLeavesThePictureAsItWas) {
  std::unique_ptr<TPixelGraphic> original;
  // The picture is large enough that each job is still running when Cancel is clicked. The Cancel
  // tool button is found by its accessible name.
  TEditForm* a = Document(Photo(2000, 1500), &original);
  QToolButton* cancel = nullptr;
  for (auto* b : frame_->findChildren<QToolButton*>())
    if (b->accessibleName() == "Cancel") cancel = b;
  ASSERT_TRUE(cancel);
  struct Case {
    const char* id;
    std::function<void(QDialog&)> fill;
  } cases[] = {
      {"Resize",
       [](QDialog& d) {
         auto& r = static_cast<TResizeForm&>(d);
         r.WidthField()->setValue(4000);
         d.accept();
       }},
      {"Rotate",
       [](QDialog& d) {
         auto& r = static_cast<TRotateFrm&>(d);
         r.DegreeButton(rcFree)->click();
         r.FreeField()->setText("30");
         d.accept();
       }},
      {"CanvasSize",
       [](QDialog& d) {
         static_cast<TCanvasSize&>(d).WidthField()->setValue(5000);
         d.accept();
       }},
      {"ColorDepth",
       [](QDialog& d) {
         static_cast<TColors&>(d).DepthButton(2)->click();
         d.accept();
       }},
  };
  for (const Case& c : cases) {
    WhenModal<QDialog>(c.fill);
    Trigger(c.id);
    ASSERT_TRUE(a->Jobs().Busy()) << c.id;
    // While a job runs on the document, the same command is disabled, so a second operation cannot
    // be queued.
    EXPECT_FALSE(Action(c.id)->isEnabled()) << "a second operation while one runs: " << c.id;
    EXPECT_TRUE(cancel->isVisible());
    cancel->click();
    WaitIdle(a);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(Difference(Image(a), *original), "") << c.id;
    EXPECT_FALSE(a->Modified()) << c.id;
    EXPECT_EQ(frame_->Documents().size(), 1) << c.id;
  }
}

TEST_F(OperationCommands, AnOverLargeSizeIsRefusedInTheDialog) {
  std::unique_ptr<TPixelGraphic> original;
  TEditForm* a = Document(Photo(64, 48), &original);
  QString said;
  bool stayed = false;
  WhenModal<TResizeForm>([&](TResizeForm& d) {
    // Resize keeps the aspect, so 64x48 at width 200000 gives height 150000. The refusal leaves
    // the dialog open, and reject closes it.
    d.WidthField()->setValue(200000);  // the height follows: 150000
    WhenModal<QMessageBox>([&](QMessageBox& m) {
      said = m.text();
      m.accept();
    });
    d.accept();
    stayed = d.isVisible();
    d.reject();
  });
  Trigger("Resize");
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(said.contains("200000 x 150000 pixels is too large")) << said.toStdString();
  EXPECT_FALSE(a->Jobs().Busy());
  EXPECT_EQ(frame_->Documents().size(), 1);
  EXPECT_EQ(Difference(Image(a), *original), "");
}

TEST_F(OperationCommands, ClosingTheDocumentUnderItsDialogIsHarmless) {
  TEditForm* a = Document(Photo(300, 200));
  // The QPointer turns null once the document is destroyed, which is how the test sees that
  // closing it under its open dialog finished.
  QPointer<TEditForm> guard(a);
  WhenModal<TRotateFrm>([&](TRotateFrm& d) {
    ProcessUntil([&] { return d.PreviewAngle().has_value(); });
    a->close();
  });
  Trigger("Rotate");
  ProcessUntil([&] { return guard.isNull(); });
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(frame_->Documents().isEmpty());
}

// A document without an image disables all four commands, and adopting a picture enables them.
TEST_F(OperationCommands, NeedAPicture) {
  TEditForm* empty = frame_->NewChild();
  for (const char* id : {"Resize", "Rotate", "CanvasSize", "ColorDepth"})
    EXPECT_FALSE(Action(id)->isEnabled()) << id;
  empty->AdoptImage(Photo(8, 8));
  for (const char* id : {"Resize", "Rotate", "CanvasSize", "ColorDepth"})
    EXPECT_TRUE(Action(id)->isEnabled()) << id;
}

}  // namespace
}  // namespace qv
