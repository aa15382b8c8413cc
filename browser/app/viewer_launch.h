// Leaving the browser: starting the viewer on the current image, the help page, the home page
// and the About box. Programs get an argument list; every failure is told to the person.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

extern const char* const kHomePage;

// The viewer program beside the browser's own program file.
QString ViewerProgram();
// The viewer's arguments: just the image's full path, or none without an image.
QStringList ViewerArguments(const QString& currentImage);
// Starts the viewer; false with the reason when it could not be started.
bool StartViewer(const QString& program, const QString& currentImage, QString* error);

// The commands as the window runs them: on failure a message box says what went wrong.
void RunViewerCommand(QWidget* parent, const QString& currentImage);
void ShowHelp(QWidget* parent);
void ShowHomePage(QWidget* parent);
void ShowAbout(QWidget* parent);

}  // namespace qv
