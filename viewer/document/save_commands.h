// File > Save, Save As, Revert and Delete of a document, and the save behind the close
// question's Yes. A save writes a snapshot of the picture on the document's worker (the window
// keeps answering and shows progress) into a temporary file that replaces the target only
// when complete; the document takes the new name, and loses its Modified mark, only after a
// save that succeeded.
#pragma once

#include <QString>
#include <functional>

namespace qv {

class TEditForm;
class TFrameForm;

// Starts writing the picture into `fileName`. On success the document is named and captioned
// by the file and, unless it was edited while the save ran, is no longer modified; `done(ok)`
// follows on the GUI thread either way. False (and no `done`) when nothing was started: a job
// is running, there is no picture, or the colour-conversion question was answered Cancel.
bool StartSave(TEditForm& document, const QString& fileName,
               std::function<void(bool ok)> done = {});

// The save dialog for the document (starting in "LastDir", which it updates); the name to
// write with its extension, or empty when cancelled.
QString AskSaveName(TEditForm& document);

// Save: in place for a named, modified document in a writable format, else Save As.
void SaveDocument(TEditForm& document);
// Save As; with `reopen` the saved file is shown in a window of its own once written.
void SaveDocumentAs(TEditForm& document, bool reopen);
// The close question's Yes: saves and waits for the result (the window keeps answering).
// False when the save was cancelled or failed, so the window stays open.
bool SaveBeforeClose(TEditForm& document);
void RevertDocument(TEditForm& document);
// Asks, runs the close question, moves the file to the trash and closes the window.
void DeleteDocumentFile(TEditForm& document);

void RegisterFileCommands(TFrameForm& frame);

}  // namespace qv
