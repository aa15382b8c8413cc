/*
 * Runs each part's binding function once on the frame, starting with filters and ending with
 * navigation.
 */
#include "viewer/commands/register_commands.h"

#include "viewer/frame/frame_form.h"

namespace qv {

void RegisterCommands(TFrameForm& frame) {
  RegisterFilterCommands(frame);
  RegisterEditCommands(frame);
  RegisterDocumentCommands(frame);
  RegisterOperationCommands(frame);
  RegisterDialogCommands(frame);
  RegisterNavigationCommands(frame);
}

}  // namespace qv
