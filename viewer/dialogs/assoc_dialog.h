// TAssocDialog: the start-up question "Associate QvViewer with these files now?", asked
// while the viewer is not the desktop's default for its main file types. Its box "Never
// display this message again" is kept as "ShowAssocDialog" under "SOFTWARE\Brannock\ZoZur".
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/associations.h"
#include "platform/settings_store.h"

class QCheckBox;

namespace qv {

extern const char* const kAssocQuestionKey;  // "SOFTWARE\Brannock\ZoZur"

// The types the start-up check looks at: bmp, jpg, gif, png, pcx, dcx, tga, tif.
QStringList StartupAssociationExtensions();
bool StartupTypesAssociated(const TAssociations& associations);
// True when the person asked never to see the question again.
bool AssociationQuestionSuppressed(const SettingsStore& user);
// Makes the viewer the default for every start-up type ("QvViewer File"); each failure's
// message goes to `report`. False when any failed.
bool AssociateStartupTypes(const TAssociations& associations,
                           const std::function<void(const QString&)>& report);

class TAssocDialog : public QDialog {
  Q_OBJECT

 public:
  TAssocDialog(const SettingsStore& user, const QString& programPath, QWidget* parent = nullptr);
  // Keeps the box's state.
  ~TAssocDialog() override;

  QCheckBox& NeverAgain() const { return *never_; }
  // "&Yes": associates, telling each failure in a message box, and closes.
  void Associate();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  SettingsStore user_;
  TAssociations associations_;
  QCheckBox* never_;
};

}  // namespace qv
