// The document's Selection > Save To Disk, Load From Disk, Expand and Contract.
#pragma once

#include <QString>

namespace qv {

class TEditForm;

// The save dialog (asking before replacing a file), then the record of the selection.
void SaveSelectionToDisk(TEditForm& document);
// The open dialog, then ApplySelectionFile.
void LoadSelectionFromDisk(TEditForm& document);
// Shows the selection a file holds, fitted onto the picture; a file that holds none (missing,
// short, another header, a size that is not positive, nothing on the picture) gives the error
// "Invalid Selection File" and leaves a 1 x 1 selection at the top left. False then.
bool ApplySelectionFile(TEditForm& document, const QString& fileName);
// The Expand Selection or Contract Selection dialog, then ResizeSelectionBy.
void AskResizeSelection(TEditForm& document, bool expand);
void ResizeSelectionBy(TEditForm& document, int dx, int dy, bool expand);

}  // namespace qv
