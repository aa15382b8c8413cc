// TMultiClose: "Close Windows", a check list of the open documents with Select All, Select
// None and Invert Selection. Its size and place are kept under "SOFTWARE\Brannock\Text
// Editor" ("MCWidth", "MCHeigth", "MCTop", "MCLeft"): read when it is made, written when
// it closes.
#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QStringList>

#include "platform/settings_store.h"

namespace qv {

class TCheckList;

extern const char* const kCloseWindowsKey;  // "SOFTWARE\Brannock\Text Editor"

// The kept placement, made safe: at least 300 x 300, no larger than the screen, and on a
// screen that exists now (else centred on `area`).
QRect CloseWindowsPlacement(const SettingsStore& user, const QRect& area,
                            const QList<QRect>& screens);

class TMultiClose : public QDialog {
  Q_OBJECT

 public:
  TMultiClose(const SettingsStore& user, const QStringList& captions, QWidget* parent = nullptr);

  TCheckList& List() const { return *list_; }
  QList<int> CheckedIndexes() const;

  void done(int result) override;

 private:
  void SavePlacement() const;

  SettingsStore user_;
  TCheckList* list_;
};

}  // namespace qv
