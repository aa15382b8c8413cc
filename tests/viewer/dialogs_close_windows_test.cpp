// Close Windows: where the dialog stands (kept placement, made safe), its check list
// buttons, and that OK closes exactly the ticked documents, each through its close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "../platform/platform_test_env.h"
#include "image/core/pixel_graphic.h"
#include "platform/settings_store.h"
#include "viewer/dialogs/check_list.h"
#include "viewer/dialogs/close_windows.h"
#include "viewer/dialogs/dialog_commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

// One 1280 by 900 screen at the origin, passed both as the work area and as the only screen.
const QRect kArea(0, 0, 1280, 900);

// Stored strings for each placement key; null means that key is not written.
struct Kept {
  const char* width;
  const char* height;
  const char* top;
  const char* left;
};

// Each call gets its own temporary home, so no case sees another case's values.
QRect Placed(const Kept& k) {
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  auto key = user.OpenKey(kCloseWindowsKey, true);
  if (k.width) key->WriteString("MCWidth", k.width);
  if (k.height) key->WriteString("MCHeigth", k.height);
  if (k.top) key->WriteString("MCTop", k.top);
  if (k.left) key->WriteString("MCLeft", k.left);
  return CloseWindowsPlacement(user, kArea, {kArea});
}

TEST(CloseWindowsPlacement, KeptWhereSafeElseCentredAndNeverTooSmall) {
  struct Case {
    Kept kept;
    QRect expected;
  } cases[] = {
      {{nullptr, nullptr, nullptr, nullptr}, QRect(490, 300, 300, 300)},  // first use: centred
      {{"500", "400", "50", "100"}, QRect(100, 50, 500, 400)},
      {{"10", "20", "50", "100"}, QRect(100, 50, 300, 300)},        // at least 300 x 300
      {{"90000", "90000", "0", "0"}, QRect(0, 0, 1280, 900)},       // at most the screen
      {{"400", "300", "5000", "5000"}, QRect(440, 300, 400, 300)},  // off every screen
      {{"400", "300", "-500", "100"}, QRect(440, 300, 400, 300)},   // title bar out of reach
      {{"400", "300", "50", "x"}, QRect(440, 300, 400, 300)},       // damaged number
      {{"400", "300", "850", "1200"}, QRect(440, 300, 400, 300)},   // only a corner visible
  };
  // QRect takes left then top, so a kept top of 50 and left of 100 become x 100, y 50. Fallbacks
  // centre the size: 300 wide gives (1280 - 300) / 2 = 490, and 400 by 300 gives x 440, y 300. An
  // undersized 10 by 20 is raised to 300 by 300 and keeps its place.
  for (const Case& c : cases) {
    EXPECT_EQ(Placed(c.kept), c.expected)
        << (c.kept.top ? c.kept.top : "-") << "," << (c.kept.left ? c.kept.left : "-");
  }
}

TEST(CloseWindowsDialog, ButtonsActOnEveryEntryAndThePlacementIsKept) {
  qvtest::TestApp();
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  // The '&' caption checks that the text comes back unchanged through Caption and the accessible
  // name.
  TMultiClose dialog(user, {"/a.png", "/b&c.png", "Untitled1"});
  EXPECT_EQ(dialog.windowTitle(), "Close Windows");
  // The dialog has no close button in its title bar.
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_GE(dialog.width(), 300);
  EXPECT_GE(dialog.height(), 300);
  TCheckList& list = dialog.List();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Caption(1), "/b&c.png");
  EXPECT_EQ(list.Box(1)->accessibleName(), "/b&c.png");
  EXPECT_TRUE(dialog.CheckedIndexes().isEmpty());
  // Finds a push button by its exact text. If none matches, it records a failure and returns null.
  auto button = [&](const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << text.toStdString();
    return static_cast<QPushButton*>(nullptr);
  };
  // Ticking entry 1 and inverting leaves 0 and 2 ticked.
  list.Box(1)->toggle();
  EXPECT_EQ(dialog.CheckedIndexes(), QList<int>{1});
  button("Invert Selection")->click();
  EXPECT_EQ(dialog.CheckedIndexes(), (QList<int>{0, 2}));
  button("Select All")->click();
  EXPECT_EQ(dialog.CheckedIndexes(), (QList<int>{0, 1, 2}));
  button("Select None")->click();
  EXPECT_TRUE(dialog.CheckedIndexes().isEmpty());

  // A long caption is shortened in the middle to fit; the full text stays its name.
  QString longName = "/pictures/" + QString(200, 'x') + "/end.png";
  // The name is 10 + 200 + 8 = 218 characters, far wider than the list.
  TMultiClose wide(user, {longName});
  // The dialog is shown so the list viewport has a real width to elide against.
  wide.show();
  QCheckBox* box = wide.List().Box(0);
  EXPECT_LT(box->text().size(), longName.size());
  EXPECT_TRUE(box->text().startsWith("/pict")) << box->text().toStdString();
  // The middle is replaced by U+2026, so the start and "end.png" both stay visible.
  EXPECT_TRUE(box->text().contains(QChar(0x2026))) << box->text().toStdString();
  EXPECT_TRUE(box->text().endsWith("end.png")) << box->text().toStdString();
  EXPECT_LE(box->sizeHint().width(), wide.List().viewport()->width());
  EXPECT_EQ(box->accessibleName(), longName);
  EXPECT_EQ(box->toolTip(), longName);
  wide.reject();

  // Cancel still keeps the geometry: x 40 goes to MCLeft and y 60 goes to MCTop.
  dialog.resize(420, 333);
  dialog.move(40, 60);
  button("Cancel")->click();
  auto key = user.OpenKey(kCloseWindowsKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("MCWidth"), "420");
  EXPECT_EQ(key->ReadString("MCHeigth"), "333");
  EXPECT_EQ(key->ReadString("MCTop"), "60");
  EXPECT_EQ(key->ReadString("MCLeft"), "40");
  TMultiClose again(user, {});
  // 420 by 333 is above the 300 minimum and lies on the screen, so a new dialog takes it
  // unchanged.
  EXPECT_EQ(again.size(), QSize(420, 333));
  EXPECT_EQ(again.pos(), QPoint(40, 60));
}

class CloseTicked : public ::testing::Test {
 protected:
  // The frame is a value member, and the documents are its children.
  void SetUp() override { qvtest::TestApp(); }
  // Cleared after each test, so no later test inherits a save handler.
  void TearDown() override { TEditForm::SaveHandler = nullptr; }
  QStringList Captions() {
    // Pending events are run first, so closes that finish through the event loop show up in
    // Documents().
    QApplication::processEvents();
    QStringList out;
    for (TEditForm* d : frame.Documents()) out << d->Caption();
    return out;
  }
  qvtest::ScopedXdgHome home;
  SettingsStore user{hkCurrentUser};
  TFrameForm frame{user};
};

TEST_F(CloseTicked, ClosesExactlyTheTickedDocuments) {
  QList<TEditForm*> docs;
  // Two windows share the caption "same", so the indexes, not the captions, decide which one
  // closes.
  for (const char* caption : {"one", "two", "same", "same", "five"}) {
    docs << frame.NewChild();
    docs.last()->SetDocCaption(caption);
  }
  // Indexes 0 and 2 close "one" and the first "same". 99 and -1 are out of range and are ignored.
  CloseTickedDocuments(docs, {0, 2, 99, -1});
  // One of two windows with one caption goes; its twin stays.
  EXPECT_EQ(Captions(), (QStringList{"two", "same", "five"}));
  QList<TEditForm*> rest = frame.Documents();
  // An empty index list closes nothing.
  CloseTickedDocuments(rest, {});
  EXPECT_EQ(Captions().size(), 3);
  CloseTickedDocuments(rest, {0, 1, 2});
  EXPECT_TRUE(Captions().isEmpty());
}

TEST_F(CloseTicked, EachGoesThroughItsCloseQuestion) {
  TEditForm* changed = frame.NewChild();
  changed->SetDocCaption("changed.png");
  auto picture = std::make_unique<TPixelGraphic>();
  picture->SetSize(4, 4, 3);
  changed->AdoptImage(std::move(picture));
  // The window has a picture and is marked modified, so closing it asks to save.
  changed->SetModified(true);
  TEditForm* plain = frame.NewChild();
  plain->SetDocCaption("plain.png");
  QStringList asked;
  // The question is answered Cancel: that document stays, the other one still closes.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, answer);
      return;
    }
    asked << box->text();
    box->button(QMessageBox::Cancel)->click();
  };
  QTimer::singleShot(0, answer);
  // Both windows are ticked, but only the changed one asks. Cancel keeps it open, and the plain
  // one still closes.
  CloseTickedDocuments({changed, plain}, {0, 1});
  EXPECT_EQ(asked, QStringList{"Save Changes to 'changed.png'?"});
  EXPECT_EQ(Captions(), QStringList{"changed.png"});
  // Cleared so the frame can be destroyed without asking again.
  changed->SetModified(false);
}

}  // namespace
}  // namespace qv
