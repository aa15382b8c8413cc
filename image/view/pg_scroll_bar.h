// The view's scroll-bar settings objects, driving the scroll area's own bars.
#pragma once

#include <Qt>

class QScrollBar;

namespace qv {

class TPGImage;

class TPGImageScrollBar {
 public:
  TPGImageScrollBar(TPGImage* owner, Qt::Orientation axis);

  int Increment() const { return increment_; }
  void SetIncrement(int v);
  int Position() const { return position_; }
  // Clamps to 0..maximum position and scrolls the contents by the difference.
  void SetPosition(int v);
  int Range() const { return range_; }
  // Setting the range from outside switches the owner's AutoScroll off.
  void SetRange(int v);
  bool Tracking() const { return tracking_; }
  void SetTracking(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int MaximumPosition() const { return maxPosition_; }
  bool Shown() const { return shown_; }

  // Page size: the owner's client width (or height).
  int PageSize() const;
  // Recomputes page, maximum and the bar; otherBarShown says whether the other bar shows.
  void UpdateScrollInfo(bool otherBarShown);

  // For the owner: store a range without switching AutoScroll off.
  void SetRangeInternal(int v);
  // Follows a scroll command of the bar itself (line, page, track, ...).
  void FollowBar(int value, bool tracking);

 private:
  QScrollBar* Bar() const;

  TPGImage* owner_;
  Qt::Orientation axis_;
  int increment_ = 8;
  int maxPosition_ = 0;
  int position_ = 0;
  int range_ = 0;
  bool tracking_ = false;
  bool visible_ = true;
  bool shown_ = false;
  bool syncing_ = false;
};

}  // namespace qv
