/*
 * Keeps one axis's scroll settings for a TPGImage and mirrors them onto the scroll area's matching
 * QScrollBar. The owner calls UpdateScrollInfo to derive the page, the maximum position and
 * whether the bar shows. SetPosition clamps, scrolls the owner's contents by the difference and
 * then writes the bar. syncing_ is set while this code writes the bar, so FollowBar ignores any
 * value arriving meanwhile.
 */
#include "image/view/pg_scroll_bar.h"

#include <QScrollBar>
#include <algorithm>

#include "image/view/pg_image.h"

namespace qv {

TPGImageScrollBar::TPGImageScrollBar(TPGImage* owner, Qt::Orientation axis)
    : owner_(owner), axis_(axis) {}

QScrollBar* TPGImageScrollBar::Bar() const {
  return axis_ == Qt::Horizontal ? owner_->horizontalScrollBar() : owner_->verticalScrollBar();
}

void TPGImageScrollBar::SetIncrement(int v) {
  // The step is kept within 1..32767.
  increment_ = std::clamp(v, 1, 32767);
  Bar()->setSingleStep(increment_);
}

int TPGImageScrollBar::PageSize() const {
  return axis_ == Qt::Horizontal ? owner_->ClientWidth() : owner_->ClientHeight();
}

void TPGImageScrollBar::SetPosition(int v) {
  // Clamp first, then scroll by old minus new: moving from 10 to 30 scrolls the contents by -20.
  v = std::min(std::max(v, 0), maxPosition_);
  if (v != position_) {
    int old = position_;
    position_ = v;
    owner_->ScrollContents(axis_, old - v);
  }
  // Runs even when position_ did not change, so the bar is brought back whenever its value
  // differs.
  if (Bar()->value() != position_) {
    syncing_ = true;
    Bar()->setValue(position_);
    syncing_ = false;
  }
}

void TPGImageScrollBar::SetRange(int v) {
  owner_->SetAutoScrollInternal(false);
  SetRangeInternal(v);
}

void TPGImageScrollBar::SetRangeInternal(int v) {
  v = std::max(v, 0);
  if (v == range_) return;
  range_ = v;
  owner_->UpdateScrollBars();
}

void TPGImageScrollBar::SetTracking(bool v) {
  tracking_ = v;
  Bar()->setTracking(v);
}

void TPGImageScrollBar::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  owner_->UpdateScrollBars();
}

void TPGImageScrollBar::UpdateScrollInfo(bool otherBarShown) {
  int extent = owner_->ScrollBarExtent();
  int page = axis_ == Qt::Horizontal ? owner_->AvailableWidth() : owner_->AvailableHeight();
  if (otherBarShown) page -= extent;
  page = std::max(page, 0);
  // Range 1000, available 400, other bar shown with extent 17: page 383, maximum 617, bar shown; a
  // hidden bar gets maximum 0.
  maxPosition_ = visible_ ? std::max(0, range_ - page) : 0;
  shown_ = visible_ && range_ > page;
  syncing_ = true;
  QScrollBar* bar = Bar();
  bar->setRange(0, maxPosition_);
  bar->setPageStep(std::max(page, 1));
  bar->setSingleStep(increment_);
  bar->setTracking(tracking_);
  Qt::ScrollBarPolicy policy = shown_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (axis_ == Qt::Horizontal)
    owner_->setHorizontalScrollBarPolicy(policy);
  else
    owner_->setVerticalScrollBarPolicy(policy);
  syncing_ = false;
  // Re-clamps the position against the new maximum, scrolling the contents if it shrank.
  SetPosition(position_);
}

void TPGImageScrollBar::FollowBar(int value, bool) {
  if (syncing_) return;
  SetPosition(value);
}

}  // namespace qv
