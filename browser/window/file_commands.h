// The file commands of the browser: cut, copy and paste through the desktop's file clipboard,
// delete to the trash, a new folder, properties and file search. Each acts on what the
// person pointed at (the selection of the focused file view, or the tree's folder) by exact
// path, and every failure is told in a message box.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

enum class TFileTarget { ftNone, ftFiles, ftFolder };

struct TFileCommandContext {
  QWidget* parent = nullptr;
  TFileTarget target = TFileTarget::ftNone;
  QStringList files;  // the selection, when target is ftFiles
  QString folder;     // the tree's folder (also the paste target)
};

// Cut marks the files (or the tree's folder) to move; copy marks them to copy.
bool CutFiles(const TFileCommandContext& c);
bool CopyFiles(const TFileCommandContext& c);
// Pastes into c.folder; never replaces a file. Returns the new paths.
QStringList PasteFiles(const TFileCommandContext& c);
// Moves c.files to the trash; the ones that could not be moved are reported.
QStringList DeleteFiles(const TFileCommandContext& c);
void ShowProperties(const TFileCommandContext& c);
void FindFiles(const TFileCommandContext& c);

}  // namespace qv
