// The browser's ways into the slide show and the thumbnail sheets: "Slide Show..." in the View
// menu opens the slide show modally; "Print Thumbnails..." in the File menu prints the pictures
// of the thumbnail grid.
#pragma once

#include <QString>

class QWidget;

namespace qv {

class SettingsStore;
class TQvBrowser;

// Opens the slide show over `parent` and returns when it is closed.
void RunSlideShow(QWidget* parent, const SettingsStore& user, const QString& startFolder);

// Adds the two commands to the browser window's menus.
void InstallSlideShowCommands(TQvBrowser& browser, const SettingsStore& user);

}  // namespace qv
