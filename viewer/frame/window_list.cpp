/*
 * Keeps guarded pointers to the open documents in arrival order and rebuilds the combo box from
 * them after each change. Row i of the combo is always forms_[i], which is how At maps a chosen
 * row back to its window. Signals are blocked during every rebuild and selection, so these changes
 * in code are not reported as the person's choice.
 */
#include "viewer/frame/window_list.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "viewer/document/edit_form.h"

namespace qv {

void TWindowList::Add(TEditForm* form) {
  // A window already listed is not added again. This is also how CaptionChanged just refreshes the
  // captions.
  if (!forms_.contains(form)) forms_.append(form);
  Refresh();
}

void TWindowList::Remove(TEditForm* form) {
  forms_.removeAll(form);
  // This also purges entries whose windows were destroyed before they were removed.
  forms_.removeAll(nullptr);
  Refresh();
}

void TWindowList::CaptionChanged(TEditForm* form) { Add(form); }

void TWindowList::Select(TEditForm* form) {
  QSignalBlocker block(combo_);
  combo_->setCurrentIndex(forms_.indexOf(form));
}

TEditForm* TWindowList::At(int index) const {
  return index >= 0 && index < forms_.size() ? forms_[index].data() : nullptr;
}

void TWindowList::Clear() {
  forms_.clear();
  Refresh();
}

void TWindowList::Refresh() {
  QSignalBlocker block(combo_);
  forms_.removeAll(nullptr);
  // The selected window is noted before the rows are cleared, so the selection follows it to its
  // new row. If it is gone, indexOf gives -1 and no row is selected.
  TEditForm* current = At(combo_->currentIndex());
  combo_->clear();
  for (const auto& f : forms_) combo_->addItem(f->Caption());
  combo_->setCurrentIndex(forms_.indexOf(current));
}

}  // namespace qv
