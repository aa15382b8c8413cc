// Help: the HTML pages shipped inside the viewer, copied to the user's data folder and
// opened in the desktop's browser, and the home page on the web.
#pragma once

#include <QString>

namespace qv {

extern const char* const kHomePageUrl;

// <data>/QvViewer/help: where the pages are put for the browser to read.
QString HelpFolder();
// Copies the shipped pages there (only those missing or out of date) and gives the path of
// the first page; empty, with the reason, when they cannot be written.
QString InstallHelpPages(QString* error = nullptr);

bool OpenHelp(QString* error = nullptr);
bool OpenHomePage(QString* error = nullptr);

}  // namespace qv
