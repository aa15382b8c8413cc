// Binds the commands of every part of the viewer to the frame's actions. Each part keeps
// its commands in its own module and lists its binding function here.
#pragma once

namespace qv {

class TFrameForm;

void RegisterCommands(TFrameForm& frame);

// Negative Image, Grayscale and the Effects, Adjust and Blur submenus (viewer/commands/filter_commands).
void RegisterFilterCommands(TFrameForm& frame);

// Save, print, image changes, encryption, wallpaper and the picture's tools (viewer/document).
void RegisterDocumentCommands(TFrameForm& frame);

// Preferences, Close Windows, Tip of the Day, About and help (viewer/dialogs).
void RegisterDialogCommands(TFrameForm& frame);

// Resize, Rotate, Canvas Size and Change Color Depth (viewer/commands/operation_commands).
void RegisterOperationCommands(TFrameForm& frame);

// Undo, Redo, the clipboard, Full Screen Preview and the selection's file and size commands
// (viewer/edit/edit_commands).
void RegisterEditCommands(TFrameForm& frame);

// Next/Previous/First/Last Image in Folder and the animation's Play/Pause and frame steps
// (viewer/navigate).
void RegisterNavigationCommands(TFrameForm& frame);

}  // namespace qv
