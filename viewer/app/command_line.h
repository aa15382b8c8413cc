// The files named on the viewer's command line. Each argument is made absolute where it
// was typed, so a running instance in another folder opens the right file. Arguments are
// joined with blanks into one name only when that names an existing file and none of the
// separate ones does: an unquoted path with blanks still arrives as one name.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// `arguments` without the program itself; `folder` is the current folder of the process.
QStringList FilesFromArguments(const QStringList& arguments, const QString& folder);

}  // namespace qv
