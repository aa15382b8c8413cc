// Files on the clipboard, as the file managers put them there: text/uri-list, with the
// GNOME ("x-special/gnome-copied-files") and KDE ("application/x-kde-cutselection") marks
// that tell a cut from a copy; and pasting them into a folder. Nothing is overwritten: a
// name that is taken gets " (copy)", " (copy 2)", ... before its extension.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QMimeData;

namespace qv {

enum class TFileEffect { feCopy, feCut };

struct TClipboardFiles {
  QStringList paths;
  TFileEffect effect = TFileEffect::feCopy;
};

struct TPasteResult {
  QStringList created;  // new paths in the target folder
  QStringList failed;   // sources that could not be pasted
};

QMimeData* MimeDataFromFiles(const QStringList& paths, TFileEffect effect);
// The local files of the data; nothing when it holds none.
std::optional<TClipboardFiles> FilesFromMimeData(const QMimeData* data);

// Copies or moves the files (folders with their contents) into `folder`.
TPasteResult PasteFiles(const TClipboardFiles& files, const QString& folder);

void PutFilesOnClipboard(const QStringList& paths, TFileEffect effect);
bool ClipboardHasFiles();
// Pastes the clipboard's files; after a cut the clipboard is emptied, as the files moved.
TPasteResult PasteFilesFromClipboard(const QString& folder);

}  // namespace qv
