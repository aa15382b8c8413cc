// TPrefFrm: the viewer's "Preferences" with the pages "Imaging", "Screen Capture" and
// "Associations". Showing it reads the stored preferences and the desktop's associations
// afresh; OK writes the preferences and changes only the associations whose box the person
// changed; Cancel (or Escape) writes nothing.
#pragma once

#include <QDialog>
#include <QList>

#include "platform/associations.h"
#include "platform/settings_store.h"
#include "viewer/app/preferences.h"

class QAbstractButton;
class QCheckBox;
class QKeySequenceEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qv {

class TCheckList;

class TPrefFrm : public QDialog {
  Q_OBJECT

 public:
  // `programPath`: the viewer the associations name.
  TPrefFrm(const SettingsStore& user, const QString& programPath, QWidget* parent = nullptr);

  // Reads the stored preferences and the associations into the controls.
  void Load();
  TViewerPreferences Values() const;
  void SetValues(const TViewerPreferences& p);
  // Writes the preferences and the changed associations; false (with the reason) when the
  // associations could not be written. The preferences are written in any case.
  bool Save(QString* error);

  TCheckList& AssociationList() const { return *assocList_; }
  QTabWidget& Pages() const { return *pages_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* BuildImagingPage();
  QWidget* BuildCapturePage();
  QWidget* BuildAssociationsPage();
  void UpdateActivationFields();
  void MirrorSameType(int index, bool checked);

  SettingsStore user_;
  TAssociations associations_;
  QList<bool> assocLoaded_;
  QTabWidget* pages_;
  QCheckBox* autoSize_;
  QCheckBox* grayInBackground_;
  QCheckBox* addToRecent_;
  QCheckBox* keepAspect_;
  QCheckBox* showSplash_;
  QSpinBox* undoLevels_;
  QRadioButton* fullScreen_;
  QRadioButton* window_;
  QRadioButton* useNone_;
  QRadioButton* useHotKey_;
  QRadioButton* useDelay_;
  QKeySequenceEdit* hotKey_;
  QSpinBox* delay_;
  QCheckBox* minimize_;
  QCheckBox* multiCap_;
  TCheckList* assocList_;
  bool mirroring_ = false;
};

}  // namespace qv
