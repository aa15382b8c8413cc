#include "viewer/edit/edit_commands.h"

#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/edit/clipboard_commands.h"
#include "viewer/edit/selection_commands.h"
#include "viewer/edit/undo_history.h"
#include "viewer/frame/frame_form.h"
#include "viewer/navigate/full_screen_steps.h"

namespace qv {

namespace {

bool Ready(TEditForm& d) {
  return d.HasImage() && !d.Loading();
}

// No step while an image job runs: it works from the picture a step would replace.
bool CanStep(TEditForm& d) {
  return Ready(d) && !d.Jobs().Busy();
}

bool HasSelection(TEditForm& d) {
  return Ready(d) && d.View().Selection();
}

// The selection commands are offered only with a selection: when the mouse has made or
// dropped one, their states are looked at again (after the view has handled the release).
class TSelectionWatch : public QObject {
 public:
  TSelectionWatch(TCommands& commands, QObject* parent) : QObject(parent), commands_(commands) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease)
      QTimer::singleShot(0, &commands_, [c = &commands_] { c->UpdateStates(); });
    return false;
  }

 private:
  TCommands& commands_;
};

// Runs a command that may change the selection, then brings the commands' states up to date.
std::function<void(TEditForm&)> ThenUpdate(TCommands& c, std::function<void(TEditForm&)> run) {
  return [&c, run = std::move(run)](TEditForm& d) {
    QPointer<TEditForm> guard(&d);
    run(d);
    if (guard) c.UpdateStates();
  };
}

}  // namespace

void ShowFullScreen(TFrameForm& frame, TEditForm& d) {
  try {
    ShowFullScreenOfFolder(frame, d);
  } catch (const std::exception& e) {
    QMessageBox::warning(d.window(), QObject::tr("Error"), QString::fromStdString(e.what()));
  }
}

void RegisterEditCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  auto* clipboard = new TClipboardPresence(&frame);
  QObject::connect(clipboard, &TClipboardPresence::Changed, &c, &TCommands::UpdateStates);
  // Undo and Redo follow the history of the active window as it changes, not only when a
  // menu opens (their keys work without one).
  auto* watch = new TSelectionWatch(c, &frame);
  QObject::connect(frame.MdiArea(), &QMdiArea::subWindowActivated, &c,
                   [&c, watch](QMdiSubWindow* w) {
                     auto* d = qobject_cast<TEditForm*>(w);
                     if (!d) return;
                     QObject::connect(d, &TEditForm::HistoryChanged, &c, &TCommands::UpdateStates,
                                      Qt::UniqueConnection);
                     d->View().viewport()->removeEventFilter(watch);  // never twice
                     d->View().viewport()->installEventFilter(watch);
                   });

  c.BindDocument(
      "Undo", [](TEditForm& d) { d.History().Undo(); },
      [](TEditForm& d) { return CanStep(d) && d.History().CanUndo(); });
  c.BindDocument(
      "Redo", [](TEditForm& d) { d.History().Redo(); },
      [](TEditForm& d) { return CanStep(d) && d.History().CanRedo(); });
  c.BindDocument(
      "EmptyUndo", [](TEditForm& d) { d.History().Clear(); },
      [](TEditForm& d) { return !d.History().Busy() && d.History().HeldStates() > 1; });

  c.BindDocument("Copy", CopyToClipboard, Ready);
  // The frame's Paste is always offered (it says so when there is nothing to paste); a
  // document's follows the clipboard.
  c.Bind(
      "PasteNew", [&frame] { PasteAsNewImage(frame, &frame); },
      [&frame, clipboard] { return !frame.ActiveDocument() || clipboard->HasImage(); });
  c.BindDocument("PasteInto", ThenUpdate(c, [](TEditForm& d) { PasteIntoSelection(d); }),
                 [clipboard](TEditForm& d) {
                   return clipboard->HasImage() && CanStep(d) && !d.History().Busy();
                 });
  c.BindDocument("EmptyClipboard", [](TEditForm&) { EmptyClipboard(); });

  c.BindDocument(
      "FullScreen", [&frame](TEditForm& d) { ShowFullScreen(frame, d); }, Ready);

  c.BindDocument("SelSave", SaveSelectionToDisk, HasSelection);
  c.BindDocument("SelLoad", ThenUpdate(c, LoadSelectionFromDisk), Ready);
  c.BindDocument("SelExpand", ThenUpdate(c, [](TEditForm& d) { AskResizeSelection(d, true); }),
                 HasSelection);
  c.BindDocument("SelContract", ThenUpdate(c, [](TEditForm& d) { AskResizeSelection(d, false); }),
                 HasSelection);
}

}  // namespace qv
