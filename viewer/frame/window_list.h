// The frame's list of open documents in arrival order, shown in the "Windows" tool bar's
// combo box. Each entry belongs to its window, so two windows with one caption keep two
// entries and a closing window removes its own.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QComboBox;

namespace qv {

class TEditForm;

class TWindowList {
 public:
  explicit TWindowList(QComboBox* combo) : combo_(combo) {}

  void Add(TEditForm* form);
  void Remove(TEditForm* form);
  // Re-reads the caption of a window (added if unknown).
  void CaptionChanged(TEditForm* form);
  void Select(TEditForm* form);
  TEditForm* At(int index) const;
  int Count() const { return forms_.size(); }
  void Clear();

 private:
  void Refresh();
  QComboBox* combo_;
  QList<QPointer<TEditForm>> forms_;
};

}  // namespace qv
