// The frame's commands for the viewer's smaller windows: Preferences, Close Windows, Tip of
// the Day, About, the help pages and the home page.
#pragma once

#include <QList>

namespace qv {

class TEditForm;
class TFrameForm;

// Asks each ticked document to close, through its own close question; one that refuses
// stays open and the others still close.
void CloseTickedDocuments(const QList<TEditForm*>& documents, const QList<int>& ticked);

// The Close Windows command: the dialog over the open documents, then the closing.
void RunCloseWindows(TFrameForm& frame);

}  // namespace qv
