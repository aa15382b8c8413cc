// The desktop shell: starting programs, opening documents and addresses with the desktop's
// handler, and the trash. Programs always get an argument list, never a shell command.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv {

// Starts the program detached. False (with a reason) when it cannot be started.
bool StartProgram(const QString& program, const QStringList& arguments, QString* error = nullptr);

// A text with a scheme ("https://...", "mailto:...", "file:...") is taken as an address;
// anything else is a local path, made absolute.
QUrl UrlForOpen(const QString& target);

// Opens a file or web address with the desktop's default handler, through Qt's desktop
// services and, where the platform plugin has none, through xdg-open.
bool OpenWithDesktop(const QString& target, QString* error = nullptr);

// Moves files and folders to the desktop's trash; returns those that could not be moved. The
// home trash is made first where it is missing (folders 0700), and a file that did not end up
// in a trash folder is put back and counted as not moved.
QStringList MoveToTrash(const QStringList& paths);

}  // namespace qv
