/*
 * Save, Save As, Revert, Delete and the save-on-close handler of a document. Every save goes
 * through StartSave: the colour-conversion question is asked on the GUI thread, then
 * SaveGraphicAtomically writes the snapshot on the document's runner. The runner's Finished signal
 * then updates the file name, caption and modified flag. Revert decodes the file on the pool
 * through TImageLoad and commits it as an edit that can be undone. Delete moves the file to the
 * trash and then closes the window. SaveBeforeClose waits for its save in a nested event loop,
 * because it must return the outcome.
 */
#include "viewer/document/save_commands.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "image/view/save_dialog.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "viewer/app/preferences.h"
#include "viewer/commands/commands.h"
#include "viewer/document/atomic_save.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/document/image_loader.h"
#include "viewer/document/save_rules.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("SaveCommands", text);
}

// The library's colour-conversion question, asked here on the GUI thread because the save
// itself runs where no message box may open.
bool ConversionAccepted(TEditForm& d, TPixelGraphic& snapshot, const QString& extension) {
  // pgwaIgnore skips the question; when a conversion is needed, pgwaRaise refuses the save,
  // pgwaOKBox only informs, and any other setting lets the user cancel.
  if (d.View().SaveColorResWarningAction == pgwaIgnore) return true;
  TConversionQuestion q = ConversionQuestion(snapshot, extension);
  if (!q.needed()) return true;
  QString text = q.text;
  text.replace(QStringLiteral("\r"), QStringLiteral("\n"));
  if (d.View().SaveColorResWarningAction == pgwaRaise) return false;
  if (d.View().SaveColorResWarningAction == pgwaOKBox) {
    QMessageBox::warning(d.window(), q.caption, text, QMessageBox::Ok);
    return true;
  }
  return QMessageBox::warning(d.window(), q.caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

std::optional<SettingsKey> RootKey(bool create) {
  // Opens the viewer's settings key for the current user, creating it when create is true; the
  // result is empty when the key cannot be opened.
  return SettingsStore(hkCurrentUser).OpenKey(QString::fromLatin1(kViewerRootKey), create);
}

}  // namespace

bool StartSave(TEditForm& d, const QString& fileName, std::function<void(bool)> done) {
  TImageJobRunner& jobs = d.Jobs();
  // Checked first so that no question is asked for a save that cannot start.
  if (jobs.Busy()) {
    QMessageBox::information(d.window(), QStringLiteral("QvViewer"),
                             Tr("The image is still being worked on. Save it once that is done."));
    return false;
  }
  std::unique_ptr<TPixelGraphic> snapshot = d.View().PixelGraphicCopy();
  if (!snapshot || fileName.isEmpty()) return false;
  // The conversion is judged from the target's suffix, so "a.png" is judged as "png".
  if (!ConversionAccepted(d, *snapshot, QFileInfo(fileName).suffix())) return false;
  // The question is settled here, so the snapshot must not ask again on the worker; its change and
  // progress start and end hooks are cleared, so the writing calls none of them.
  snapshot->SaveColorResWarningAction = pgwaIgnore;
  snapshot->OnChange = nullptr;
  snapshot->OnProgressStart = nullptr;
  snapshot->OnProgressEnd = nullptr;

  // An edit made while the snapshot is written keeps the document modified.
  auto edited = std::make_shared<bool>(false);
  // Any ImageChanged while the save runs sets edited; the connection is dropped when Finished
  // arrives or when the start fails.
  auto watch = std::make_shared<QMetaObject::Connection>(
      QObject::connect(&d, &TEditForm::ImageChanged, &d, [edited] { *edited = true; }));
  // The handler holds its own connection so it can disconnect itself and run only once, for the
  // Finished of this save.
  auto finished = std::make_shared<QMetaObject::Connection>();
  QPointer<TEditForm> doc(&d);
  *finished =
      QObject::connect(&jobs, &TImageJobRunner::Finished, &d,
                       [doc, fileName, edited, watch, finished, done](bool ok, const QString&) {
                         QObject::disconnect(*finished);
                         QObject::disconnect(*watch);
                         if (ok && doc) {
                           doc->SetFileName(fileName);
                           if (doc->Caption() != fileName) doc->SetDocCaption(fileName);
                           // MarkSaved only if nothing changed since the snapshot, so edits made
                           // during the save stay unsaved.
                           if (!*edited) doc->MarkSaved();
                         }
                         if (done) done(ok);
                       });
  // Converted on the GUI thread; the job keeps its own copy of the name.
  const std::string target = fileName.toStdString();
  TImageJob job = [target](TPixelGraphic& g, const TJobProgress& progress) {
    g.OnProgress = [&progress](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      progress(step, max, abort);
    };
    // A progress call with max 0 whose only use is to read the cancel request; the polling timer
    // skips a max of 0, so the bar keeps what it showed.
    auto canceled = [&progress] {
      bool abort = false;
      progress(0, 0, abort);
      return abort;
    };
    SaveGraphicAtomically(g, target, canceled);
    g.OnProgress = nullptr;
    return std::unique_ptr<TPixelGraphic>();
  };
  // The written snapshot is not a new picture: nothing to hand back to the document.
  auto keep = [](TEditForm&, std::unique_ptr<TPixelGraphic>) {};
  // When the start is refused, no Finished will come for this save, so both connections are
  // dropped here.
  if (!jobs.Start(Tr("Saving..."), std::move(job), keep, std::move(snapshot))) {
    QObject::disconnect(*finished);
    QObject::disconnect(*watch);
    return false;
  }
  return true;
}

QString AskSaveName(TEditForm& d) {
  TPGSaveDialog dialog(d.window());
  // create is true so that the key exists for writing LastDir below.
  auto root = RootKey(true);
  QString last = root ? root->ReadString(QStringLiteral("LastDir")).value_or(QString()) : QString();
  // Falls back to the document's own folder when the remembered folder no longer exists.
  if (!QFileInfo(last).isDir() && !d.FileName().isEmpty())
    last = QFileInfo(d.FileName()).absolutePath();
  if (QFileInfo(last).isDir()) dialog.setDirectory(last);
  dialog.SetFileName(d.FileName().isEmpty() ? QString() : QFileInfo(d.FileName()).fileName());
  bool ok = dialog.Execute();
  QString name = ok ? dialog.FinalName() : QString();
  // The folder is remembered even on Cancel, as the one the dialog was left in.
  if (root)
    root->WriteString(QStringLiteral("LastDir"),
                      ok ? QFileInfo(name).absolutePath() : dialog.directory().absolutePath());
  return name;
}

void SaveDocument(TEditForm& d) {
  // When SavesInPlace says no for this file name and modified state, Save acts as Save As and
  // reopens the written file.
  if (SavesInPlace(d.FileName(), d.Modified()))
    StartSave(d, d.FileName());
  else
    SaveDocumentAs(d, true);
}

void SaveDocumentAs(TEditForm& d, bool reopen) {
  QString name = AskSaveName(d);
  if (name.isEmpty()) return;
  QPointer<TEditForm> doc(&d);
  StartSave(d, name, [doc, name, reopen](bool ok) {
    // The saved file as read back, so what the format kept is what one sees.
    if (ok && reopen && doc) doc->Frame().NewChild()->Open(name);
  });
}

bool SaveBeforeClose(TEditForm& d) {
  // The same choice as Save, but with no reopening; an empty name from a cancelled dialog returns
  // false.
  QString name = SavesInPlace(d.FileName(), d.Modified()) ? d.FileName() : AskSaveName(d);
  if (name.isEmpty()) return false;
  // The nested loop keeps events flowing while the worker saves, so the queued Finished can arrive
  // and quit it.
  QEventLoop loop;
  bool finished = false, result = false;
  if (!StartSave(d, name, [&](bool ok) {
        finished = true;
        result = ok;
        loop.quit();
      }))
    return false;
  // A quit called before exec has no effect, so if done had already run, exec would wait with
  // nothing left to end it; the flag skips exec then.
  if (!finished) loop.exec();
  return result;
}

void RevertDocument(TEditForm& d) {
  const QString file = d.FileName();
  if (file.isEmpty()) {
    QMessageBox::warning(d.window(), Tr("Error"),
                         Tr("This action can only be performed if the image exists in the\n"
                            "hard drive"));
    return;
  }
  if (!QFileInfo(file).isFile()) {
    QMessageBox::warning(d.window(), Tr("Error"), Tr("The file: %1 does not exist").arg(file));
    return;
  }
  QPointer<TEditForm> doc(&d);
  d.Frame().SetStatusText(0, Tr("Loading... Please Wait"));
  // The TImageLoad goes out of scope at once; the pool task keeps its own copies and goes on
  // decoding, but from here on it can no longer be cancelled.
  TImageLoad load(&d, file.toStdString(), {}, [doc](TLoadResult& r) {
    if (!doc) return;
    doc->Frame().SetStatusText(0, QString());
    // A cancelled load changes nothing.
    if (r.Canceled) return;
    if (!r.Image) {
      QMessageBox::warning(doc->window(), Tr("Error"), QString::fromStdString(r.Error));
      return;
    }
    // The file's picture is an edit like any other (it can be undone); an unmodified
    // document stays unmodified, as its picture is the file's.
    bool modified = doc->Modified();
    doc->CommitImage(std::move(r.Image));
    if (!modified) doc->MarkSaved();
  });
}

void DeleteDocumentFile(TEditForm& d) {
  const QString file = d.FileName();
  // Only a file that exists on disk is offered for deletion; otherwise nothing is asked.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  if (QMessageBox::question(d.window(), QStringLiteral("QvViewer"),
                            Tr("Delete file %1 from drive?").arg(file),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  // Before anything goes: a Cancel here keeps the file and the window as they were.
  if (!d.QueryClose()) return;
  // A non-empty result from MoveToTrash is treated as failure; the window then stays open, with
  // the close question already answered.
  if (!MoveToTrash({file}).isEmpty()) {
    QMessageBox::warning(d.window(), Tr("Error"),
                         Tr("The file %1 could not be moved to the trash.").arg(file));
    return;
  }
  // The close question has been answered: the window now goes without asking again.
  d.SetModified(false);
  QPointer<TEditForm> doc(&d);
  // The close is posted to the event loop, so it runs after this command returns; the QPointer
  // drops it if the window is already gone.
  QTimer::singleShot(0, &d, [doc] {
    if (doc) doc->close();
  });
}

void RegisterFileCommands(TFrameForm& frame) {
  // Installs SaveBeforeClose as TEditForm's static save handler.
  TEditForm::SaveHandler = SaveBeforeClose;
  TCommands& c = frame.Commands();
  auto hasImage = [](TEditForm& d) { return d.HasImage(); };
  c.BindDocument("Save", SaveDocument, hasImage);
  c.BindDocument(
      "SaveAs", [](TEditForm& d) { SaveDocumentAs(d, true); }, hasImage);
  // Revert has no enabling check; RevertDocument itself warns when there is no file.
  c.BindDocument("Revert", RevertDocument);
  // Delete is offered only while the document's file exists.
  c.BindDocument("Delete", DeleteDocumentFile,
                 [](TEditForm& d) { return QFileInfo(d.FileName()).isFile(); });
}

}  // namespace qv
