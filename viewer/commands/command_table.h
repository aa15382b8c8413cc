// Every menu command of the viewer, once: its caption, shortcut and hint, and where it sits
// in the frame's menus (no document active) and in a document's menus. One QAction exists
// per command, so a key is bound exactly once however many menus show the command.
#pragma once

#include <vector>

namespace qv {

struct TCommandSpec {
  const char* id;
  const char* caption;     // as the frame's menus show it
  const char* docCaption;  // in a document's menus when it differs there, else null
  const char* shortcut;    // QKeySequence text, or null
  const char* hint;        // status-line hint, or null
  bool checkable = false;
};

// One line of a menu layout: the menu path ("&Image/&Effects"), then a command id. A null id
// is a separator; "@recent" marks where the recent files stand; "@windows" the window list.
struct TMenuEntry {
  const char* path;
  const char* id;
};

const std::vector<TCommandSpec>& CommandSpecs();
const TCommandSpec* FindCommandSpec(const char* id);
const std::vector<TMenuEntry>& FrameMenuLayout();
const std::vector<TMenuEntry>& DocumentMenuLayout();

}  // namespace qv
