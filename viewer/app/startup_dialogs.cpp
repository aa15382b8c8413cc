#include "viewer/app/startup_dialogs.h"

#include <QCoreApplication>

#include "platform/associations.h"
#include "viewer/dialogs/assoc_dialog.h"
#include "viewer/dialogs/tip_of_day.h"
#include "viewer/frame/frame_form.h"

namespace qv {

void ShowStartupDialogs(TFrameForm& frame, bool beforeFiles) {
  const SettingsStore& user = frame.UserSettings();
  const QString program = QCoreApplication::applicationFilePath();
  if (beforeFiles) {
    // Asked only while a main type is not ours, and never once the person said so.
    if (AssociationQuestionSuppressed(user) || StartupTypesAssociated(TAssociations(program)))
      return;
    TAssocDialog question(user, program, &frame);
    question.exec();
    return;
  }
  // The dialog reads the kept state; it keeps the new tip number only when it was shown.
  TTipOfDay tip(user, &frame);
  if (tip.ShowOnStartup()) tip.exec();
}

}  // namespace qv
