// The frame's services as documents use them, on Qt's offscreen platform: captions of new
// documents, the window list per window, the shared tool, the status line and tiling.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>

#include "../platform/platform_test_env.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

// One QApplication serves the whole test program; it is made on the first call and kept to the
// end. argc and argv are static because QApplication keeps referring to them for its lifetime.
QApplication& App() {
  static int argc = 1;
  static char name[] = "frame_form_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class FrameFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widgets need the application, so it is made before the frame.
    App();
    frame = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    frame->show();
  }
  void TearDown() override {
    // Every document is marked unmodified first, so destroying the frame meets no document with
    // changes.
    for (TEditForm* d : frame->Documents()) d->SetModified(false);
    frame.reset();
  }
  QStringList ListEntries() {
    // The window list is the frame's combo box; findChild takes the first one it finds.
    auto* combo = frame->findChild<QComboBox*>();
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  void Settle() {
    // A fixed five rounds of events, not a wait on a condition, let work queued by closing or
    // activating windows run before the checks.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  qvtest::ScopedXdgHome home;
  std::unique_ptr<TFrameForm> frame;
};

TEST_F(FrameFormTest, NewDocumentsCountTheUntitledOnes) {
  TEditForm* a = frame->NewChild();
  TEditForm* b = frame->NewChild();
  TEditForm* c = frame->NewChild();
  EXPECT_EQ(QStringList({a->Caption(), b->Caption(), c->Caption()}),
            QStringList({"Untitled1", "Untitled2", "Untitled3"}));
  a->close();
  Settle();
  // The number counts the untitled documents still open, not the highest number used: with
  // Untitled2 and Untitled3 left, the next one is Untitled3 again.
  EXPECT_EQ(frame->NewChild()->Caption(), "Untitled3");
}

TEST_F(FrameFormTest, ClosingAnotherWindowRemovesItsOwnEntry) {
  TEditForm* a = frame->NewChild();
  TEditForm* b = frame->NewChild();
  a->SetDocCaption("/pics/same.png");
  b->SetDocCaption("/pics/same.png");
  TEditForm* c = frame->NewChild();
  c->SetDocCaption("/pics/other.png");
  frame->MdiArea()->setActiveSubWindow(c);
  Settle();
  EXPECT_EQ(ListEntries(), QStringList({"/pics/same.png", "/pics/same.png", "/pics/other.png"}));
  a->close();  // not the active one
  Settle();
  // Of the two entries with the same caption, only the closed window's entry goes, and the
  // remaining documents keep their order.
  EXPECT_EQ(ListEntries(), QStringList({"/pics/same.png", "/pics/other.png"}));
  EXPECT_EQ(frame->Documents(), QList<TEditForm*>({b, c}));
}

TEST_F(FrameFormTest, DropperAndNoneToolsRemoveTheSelectionCropDoesNot) {
  TEditForm* d = frame->NewChild();
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(40, 30, 3);
  d->AdoptImage(std::move(g));
  Settle();
  d->View().SetSelectionBounds(2, 2, 10, 10);
  d->View().SetSelection(true);
  // Choosing Crop keeps the selection; choosing Dropper then drops it, and the checked tool action
  // follows the tool.
  frame->SetDrawTool(dtCrop);
  EXPECT_TRUE(d->View().Selection());
  EXPECT_TRUE(frame->Commands().Action("ToolCrop")->isChecked());
  frame->SetDrawTool(dtDropper);
  EXPECT_FALSE(d->View().Selection());
  EXPECT_EQ(frame->DrawTool(), dtDropper);
  EXPECT_TRUE(frame->Commands().Action("ToolDropper")->isChecked());
}

TEST_F(FrameFormTest, ProgressReplacesBothPanesAndGivesThemBack) {
  auto* bar = frame->findChild<QProgressBar*>();
  QLabel* pane = nullptr;
  for (QLabel* l : frame->findChildren<QLabel*>())
    if (l->accessibleDescription() == "Image size") pane = l;
  ASSERT_TRUE(bar && pane);
  frame->ShowProgress(true, 500);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(pane->isVisible());
  EXPECT_EQ(bar->maximum(), 500);
  frame->ShowProgress(false, 100);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(pane->isVisible());
}

TEST_F(FrameFormTest, TileHorizontallyStacksTheDocuments) {
  TEditForm* a = frame->NewChild();
  TEditForm* b = frame->NewChild();
  Settle();
  // States are brought up to date first, so the tile action is enabled when it is triggered.
  frame->Commands().UpdateStates();
  frame->Commands().Action("TileHorizontally")->trigger();
  Settle();
  int w = frame->MdiArea()->viewport()->width();
  EXPECT_EQ(a->width(), w);
  EXPECT_EQ(b->width(), w);
  // The windows are stacked with no gap: the lower window's top is the row right after the upper
  // one ends.
  EXPECT_EQ(a->geometry().bottom() + 1, b->geometry().top());
  frame->Commands().Action("TileVertically")->trigger();
  Settle();
  EXPECT_EQ(a->geometry().right() + 1, b->geometry().left());
  EXPECT_EQ(a->height(), b->height());
}

TEST_F(FrameFormTest, ShortcutsAreBoundOnce) {
  QHash<QString, QString> seen;
  // Each key sequence may be bound to one action only; seen maps it to the first action's name for
  // the failure message.
  for (QAction* a : frame->Commands().findChildren<QAction*>()) {
    for (const QKeySequence& k : a->shortcuts()) {
      QString key = k.toString();
      EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " on " << a->objectName().toStdString()
                                       << " and " << seen.value(key).toStdString();
      seen.insert(key, a->objectName());
    }
  }
  EXPECT_TRUE(frame->Commands().Action("Resize")->shortcut().isEmpty());
  EXPECT_EQ(frame->Commands().Action("Rotate")->shortcut(), QKeySequence("Ctrl+R"));
}

}  // namespace
}  // namespace qv
