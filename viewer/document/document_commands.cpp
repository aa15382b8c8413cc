// The document window's own commands, bound once for every document: files, printing,
// image changes, encryption, wallpaper, information and the picture's mouse menu.
#include "viewer/commands/register_commands.h"
#include "viewer/dialogs/image_info.h"
#include "viewer/document/context_menu.h"
#include "viewer/document/encrypt_commands.h"
#include "viewer/document/image_commands.h"
#include "viewer/document/print_commands.h"
#include "viewer/document/save_commands.h"
#include "viewer/document/wallpaper_commands.h"

namespace qv {

void RegisterDocumentCommands(TFrameForm& frame) {
  RegisterFileCommands(frame);
  RegisterPrintCommands(frame);
  RegisterImageCommands(frame);
  RegisterEncryptCommands(frame);
  RegisterWallpaperCommands(frame);
  RegisterImageInfoCommand(frame);
  RegisterContextMenu(frame);
}

}  // namespace qv
