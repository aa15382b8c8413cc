// The viewer's about box: "About QvViewer".
#pragma once

class QWidget;

namespace qv {

extern const char* const kViewerVersion;  // "Version 5.1"

void ShowAbout(QWidget* parent);

}  // namespace qv
