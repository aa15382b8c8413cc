/*
 * Binds the frame's dialog commands and runs Close Windows. That dialog lists the open documents'
 * captions by index. Once it is accepted, the ticked indexes are mapped back to the documents that
 * were open when it was made.
 */
#include "viewer/dialogs/dialog_commands.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/dialogs/about.h"
#include "viewer/dialogs/close_windows.h"
#include "viewer/dialogs/help.h"
#include "viewer/dialogs/preferences_dialog.h"
#include "viewer/dialogs/tip_of_day.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {

void CloseTickedDocuments(const QList<TEditForm*>& documents, const QList<int>& ticked) {
  // Guarded: a document may go away while an earlier one asks its question.
  QList<QPointer<TEditForm>> targets;
  // Indexes outside the list are skipped. A QPointer turns null if its document is deleted while
  // another one closes.
  for (int i : ticked)
    if (i >= 0 && i < documents.size()) targets << documents[i];
  for (const QPointer<TEditForm>& d : targets)
    if (d && !d->Closed()) d->close();
}

void RunCloseWindows(TFrameForm& frame) {
  QList<TEditForm*> documents = frame.Documents();
  QStringList captions;
  for (TEditForm* d : documents) captions << d->Caption();
  QList<int> ticked;
  {
    TMultiClose dialog(frame.UserSettings(), captions, &frame);
    if (dialog.exec() != QDialog::Accepted) return;
    ticked = dialog.CheckedIndexes();
  }
  // Each entry stands for its own window, so two windows of one caption stay apart.
  QList<TEditForm*> still;
  // A document that closed while the dialog was open becomes null here, keeping every other index
  // on its own entry; CloseTickedDocuments skips the null entries.
  for (TEditForm* d : documents) still << (frame.Documents().contains(d) ? d : nullptr);
  CloseTickedDocuments(still, ticked);
}

namespace {

void Complain(TFrameForm& frame, const QString& error) {
  QMessageBox::warning(&frame, QObject::tr("Error"), error);
}

}  // namespace

void RegisterDialogCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  c.Bind("Preferences", [&frame] {
    TPrefFrm dialog(frame.UserSettings(), QCoreApplication::applicationFilePath(), &frame);
    dialog.exec();
  });
  // The second function returns true only while the frame has at least one document open.
  c.Bind(
      "CloseWindows", [&frame] { RunCloseWindows(frame); },
      [&frame] { return !frame.Documents().isEmpty(); });
  c.Bind("TipOfDay", [&frame] {
    TTipOfDay tip(frame.UserSettings(), &frame);
    tip.exec();
  });
  c.Bind("About", [&frame] { ShowAbout(&frame); });
  c.Bind("HelpContents", [&frame] {
    QString error;
    if (!OpenHelp(&error)) Complain(frame, error);
  });
  c.Bind("HomePage", [&frame] {
    QString error;
    if (!OpenHomePage(&error)) Complain(frame, error);
  });
}

}  // namespace qv
