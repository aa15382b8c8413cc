// Helpers of the undo, clipboard and selection tests: a frame with documents on Qt's
// offscreen platform, pictures with known pixels, waiting for the undo worker, and answering
// the message boxes a command shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "../platform/platform_test_env.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "test_support.h"
#include "viewer/app/preferences.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/edit/undo_history.h"
#include "viewer/frame/frame_form.h"

namespace qvtest {

// A w x h picture whose every pixel differs from its neighbours (24-bit unless told).
inline std::unique_ptr<qv::TPixelGraphic> Pattern(int w, int h, int bitCountNum = 3,
                                                  uint32_t seed = 1) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  if (bitCountNum < 3) {
    g->SetSize(0, 0, bitCountNum);
    g->SetPaletteIdent(bitCountNum == 0   ? qv::pBlackWhite
                       : bitCountNum == 1 ? qv::pSys16
                                          : qv::pSpecial216);
  }
  g->SetSize(w, h, bitCountNum);
  FillPattern(*g, seed);
  return g;
}

// Pixel values and palettes alike.
inline bool SamePicture(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum() ||
      a.PaletteCount() != b.PaletteCount())
    return false;
  for (int i = 0; i < a.PaletteCount(); ++i)
    if (a.PaletteEntry(i) != b.PaletteEntry(i)) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

inline std::unique_ptr<qv::TPixelGraphic> Copy(qv::TPixelGraphic& g) {
  auto c = std::make_unique<qv::TPixelGraphic>();
  c->Assign(&g);
  return c;
}

// Runs the event loop until the condition holds or a few seconds have passed.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

// Answers every message box that opens with its default button and keeps its text; for
// modal boxes shown inside a command as well as for boxes shown without waiting.
class TBoxAnswerer {
 public:
  TBoxAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        Texts.push_back(box->text().toStdString());
        QMessageBox::StandardButton answer = Answer;
        if (answer == QMessageBox::NoButton)
          answer =
              box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok;
        box->done(answer);
      }
    });
    timer_.start();
  }
  std::vector<std::string> Texts;
  QMessageBox::StandardButton Answer = QMessageBox::NoButton;  // the default button

 private:
  QTimer timer_;
};

class EditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    frame = std::make_unique<qv::TFrameForm>(qv::SettingsStore(qv::hkCurrentUser));
    frame->show();
  }
  void TearDown() override {
    for (qv::TEditForm* d : frame->Documents()) d->SetModified(false);
    frame.reset();
  }

  void SetLevels(int levels) { SetViewerValue("UndoLevels", QString::number(levels)); }
  void SetViewerValue(const char* name, const QString& value) {
    auto key =
        qv::SettingsStore(qv::hkCurrentUser).OpenKey(QString::fromLatin1(qv::kViewerRootKey), true);
    key->WriteString(QString::fromLatin1(name), value);
  }

  // A new document showing a picture as state 0 (as a capture or paste would).
  qv::TEditForm* Document(std::unique_ptr<qv::TPixelGraphic> picture) {
    qv::TEditForm* d = frame->NewChild();
    d->AdoptImage(std::move(picture));
    Settle(*d);
    return d;
  }

  // Until the worker has done everything and its answers and the job runner's are delivered.
  void Settle(qv::TEditForm& d) {
    QElapsedTimer clock;
    clock.start();
    do {
      d.History().WaitIdle();
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while ((d.History().Busy() || d.Jobs().Busy()) && clock.elapsed() < 20000);
    d.History().WaitIdle();
    QApplication::processEvents();
  }

  // An edit as the commands make one: a changed copy committed.
  void Edit(qv::TEditForm& d, const std::function<void(qv::TPixelGraphic&)>& change) {
    auto next = Copy(*d.View().PixelGraphic());
    change(*next);
    d.CommitImage(std::move(next));
    Settle(d);
  }
  void Undo(qv::TEditForm& d) {
    ASSERT_TRUE(d.History().Undo());
    Settle(d);
  }
  void Redo(qv::TEditForm& d) {
    ASSERT_TRUE(d.History().Redo());
    Settle(d);
  }
  qv::TPixelGraphic& Shown(qv::TEditForm& d) { return *d.View().PixelGraphic(); }

  ScopedXdgHome home;
  std::unique_ptr<qv::TFrameForm> frame;
};

}  // namespace qvtest
