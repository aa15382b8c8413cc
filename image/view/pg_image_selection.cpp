// TPGImage's selection and mouse modes: creating, moving and resizing the selection by its
// handles, dragging the image, the marching frame and the auto-scroll while dragging.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "image/view/pg_image.h"
#include "image/view/view_cursors.h"

namespace qv {

namespace {

// Half-open test: the right and bottom edges are outside, so QRect(0, 0, 5, 5) holds x from 0 to 4
// and not x = 5.
bool Inside(const QRect& r, int x, int y) {
  return r.left() <= x && x < r.left() + r.width() && r.top() <= y && y < r.top() + r.height();
}

// Sides of a rectangle with exclusive right and bottom.
struct Sides {
  int L, T, R, B;
};

// Gives the exclusive right and bottom, unlike QRect::right(), so FromSides(SidesOf(r)) returns r.
Sides SidesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QRect FromSides(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// The eight 5 x 5 handles around S, in the order of the resize states.
std::array<QRect, 8> Handles(const Sides& s) {
  // Each handle is 5 x 5 and sits 3 to 8 pixels outside the side it belongs to. For L = 10, R =
  // 30, the top-left handle spans x 2 to 6 and the top-middle one, around mx = 20, spans x 18 to
  // 22. The index order must match both dsResizeTopLeft + index and the cursor shapes in CursorAt.
  int mx = (s.L + s.R) / 2, my = (s.T + s.B) / 2;
  return {FromSides(s.L - 8, s.T - 8, s.L - 3, s.T - 3), FromSides(mx - 2, s.T - 8, mx + 3, s.T - 3),
          FromSides(s.R + 3, s.T - 8, s.R + 8, s.T - 3), FromSides(s.L - 8, my - 2, s.L - 3, my + 3),
          FromSides(s.R + 3, my - 2, s.R + 8, my + 3), FromSides(s.L - 8, s.B + 3, s.L - 3, s.B + 8),
          FromSides(mx - 2, s.B + 3, mx + 3, s.B + 8), FromSides(s.R + 3, s.B + 3, s.R + 8, s.B + 8)};
}

// Modes in which a press inside the selection grabs it rather than starting a new one or dragging
// the image.
bool MovesSelection(TActionMode m) {
  return m == amMoveResizeCreateSelection || m == amMoveSelection || m == amMoveSelectionMoveImage;
}

}  // namespace

// Maps both edges through the zoom rather than scaling the width, so the rectangle ends where the
// pixel after the selection begins.
QRect TPGImage::SelectionPicBoxRect() const {
  return FromSides(ImageToPicBoxX(selLeft_), ImageToPicBoxY(selTop_),
                   ImageToPicBoxX(selLeft_ + selWidth_), ImageToPicBoxY(selTop_ + selHeight_));
}

// Dragging the image is possible only on an axis where the PicBox is wider or taller than the
// client area and that axis's bar is visible.
bool TPGImage::ImageScrollable() const {
  bool h = ClientWidth() < picBox_.Width() && hBar_.Visible();
  bool v = ClientHeight() < picBox_.Height() && vBar_.Visible();
  return h || v;
}

// Returns the first handle in table order that holds the point, in PicBox coordinates.
int TPGImage::HandleAt(int x, int y) const {
  auto handles = Handles(SidesOf(SelectionPicBoxRect()));
  for (int i = 0; i < 8; ++i)
    if (Inside(handles[i], x, y)) return i;
  return -1;
}

// ---- properties ----

void TPGImage::SetSelection(bool v) {
  // An unchanged value returns here, so the timer is not restarted and no change event fires.
  if (v == selection_) return;
  selection_ = v;
  if (v)
    animationTimer_.start();
  else
    animationTimer_.stop();
  viewport()->update();
  if (OnSelectionChange) OnSelectionChange(this);
}

// Only stores the colour; the next repaint of the frame, such as the animation tick's, shows it.
void TPGImage::SetSelectionColor1(const QColor& c) {
  if (c == selColor1_) return;
  selColor1_ = c;
}

void TPGImage::SetSelectionColor2(const QColor& c) {
  if (c == selColor2_) return;
  selColor2_ = c;
}

void TPGImage::SetActionMode(TActionMode v) {
  if (v == actionMode_) return;
  actionMode_ = v;
  viewport()->update();
}

void TPGImage::InvalidateSelectionBands(const QRect& picBoxRect) {
  // The bands reach e pixels outside the selection: 8 covers the handles, 1 covers the one-pixel
  // frame. Only the four edge strips are updated, never the interior.
  int e = actionMode_ == amMoveResizeCreateSelection ? 8 : 1;
  Sides s = SidesOf(picBoxRect.translated(PicBoxClientRect().topLeft()));
  viewport()->update(FromSides(s.L - e, s.T - e, s.L, s.B + e));
  viewport()->update(FromSides(s.L - e, s.T - e, s.R + e, s.T));
  viewport()->update(FromSides(s.R, s.T - e, s.R + e, s.B + e));
  viewport()->update(FromSides(s.L - e, s.B, s.R + e, s.B + e));
}

void TPGImage::SetSelectionBounds(int left, int top, int width, int height) {
  if (left == selLeft_ && top == selTop_ && width == selWidth_ && height == selHeight_) return;
  // The old position is invalidated before the change and the new one after, so the old frame is
  // erased and the new one drawn.
  if (selection_) InvalidateSelectionBands(SelectionPicBoxRect());
  selLeft_ = left, selTop_ = top, selWidth_ = width, selHeight_ = height;
  if (selection_) InvalidateSelectionBands(SelectionPicBoxRect());
  if (OnSelectionChange) OnSelectionChange(this);
}

// ---- drawing ----

void TPGImage::DrawSelection(QPainter& p) {
  if (!selection_) return;
  Sides s = SidesOf(SelectionPicBoxRect());
  // C++ % can be negative, so adding 8 and taking % again folds any sum, such as -3, into 0..7.
  int index = ((animation_ + s.L + s.T) % 8 + 8) % 8;
  // Diagonal stripes four pixels wide, shifted by one pixel per animation step.
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 8; ++k)
      pattern.setPixel(k, j, (((j + k - index + 8) & 7) > 3 ? selColor2_ : selColor1_).rgb());
  QBrush brush(pattern);
  auto frame = [&](int l, int t, int r, int b) {
    p.fillRect(FromSides(l, t, r, t + 1), brush);
    p.fillRect(FromSides(l, b - 1, r, b), brush);
    p.fillRect(FromSides(l, t, l + 1, b), brush);
    p.fillRect(FromSides(r - 1, t, r, b), brush);
  };
  // The marching frame lies one pixel outside the selection, so the selected pixels stay
  // uncovered.
  frame(s.L - 1, s.T - 1, s.R + 1, s.B + 1);
  if (actionMode_ == amMoveResizeCreateSelection)
    for (const QRect& h : Handles(s)) frame(h.left(), h.top(), h.left() + h.width(), h.top() + h.height());
}

void TPGImage::AnimationTick() {
  // Counts 0 to 7 and then wraps: 7 goes to 0, and any out-of-range value restarts at 0.
  animation_ = (animation_ < -1 || animation_ > 6) ? 0 : animation_ + 1;
  if (selection_) InvalidateSelectionBands(SelectionPicBoxRect());
}

// ---- mouse on the PicBox ----

void TPGImage::PicBoxMouseDown(const TPicBoxMouseEvent& e) {
  // Only the left button starts a drag.
  if (e.Button != Qt::LeftButton) return;
  const QPoint p(PicBoxToImageX(e.X), PicBoxToImageY(e.Y));
  const TActionMode m = actionMode_;
  // A press is tested in this order: inside the selection, then a handle or a new selection, and
  // otherwise an image drag.
  if (MovesSelection(m) && selection_ && Inside(SelectionPicBoxRect(), e.X, e.Y)) {
    dragState_ = dsMoveSelection;
    dragAnchor_ = QPoint(e.X, e.Y);
    grabOffset_ = p - QPoint(selLeft_, selTop_);
  } else if (m == amMoveResizeCreateSelection || m == amMoveSelection || m == amCreateSelection ||
             m == amNone || !ImageScrollable()) {
    // Handles respond only in amMoveResizeCreateSelection with a selection shown.
    int handle = (m == amMoveResizeCreateSelection && selection_) ? HandleAt(e.X, e.Y) : -1;
    if (handle >= 0) {
      dragState_ = static_cast<TDragState>(dsResizeTopLeft + handle);
      dragAnchor_ = QPoint(e.X, e.Y);
      // Maps the handle index to its column and row of the 3 x 3 ring. grabOffset_ keeps the gap
      // from the press to the grabbed edge, so the edge follows the mouse without a jump. For the
      // right column, the new width is p.x minus (p0.x minus the old width), that is, the old
      // width plus the movement.
      int column = handle == 0 || handle == 3 || handle == 5 ? 0 : (handle == 2 || handle == 4 || handle == 7 ? 2 : 1);
      int row = handle <= 2 ? 0 : (handle >= 5 ? 2 : 1);
      grabOffset_ = QPoint(column == 0 ? p.x() - selLeft_ : column == 2 ? p.x() - selWidth_ : 0,
                           row == 0 ? p.y() - selTop_ : row == 2 ? p.y() - selHeight_ : 0);
    } else if (m == amMoveResizeCreateSelection || m == amCreateSelection) {
      dragState_ = dsCreateSelection;
      SetSelection(true);
      createAnchor_ = p;
      // The immediate move makes a 1 x 1 selection at the pressed pixel: a press at (5, 7) gives
      // bounds (5, 7, 1, 1).
      PicBoxMouseMove(e);
      captured_ = true;
    }
  } else {
    dragState_ = dsMoveImage;
    dragAnchor_ = QPoint(e.X, e.Y);
    if (!QApplication::overrideCursor()) {
      QCursor c = ViewCursor(TViewCursor::ClosedHand);
      if (PicBoxOnSetCursor) PicBoxOnSetCursor(this, c);
      viewport()->setCursor(c);
    }
  }
  // Capture keeps moves and the release routed here after the mouse leaves the PicBox.
  if (dragState_ != dsIdle && dragState_ != dsCreateSelection) captured_ = true;
  // Relies on enum order: moving the selection, creating it and all resizes auto-scroll; dragging
  // the image does not.
  if (dragState_ >= dsMoveSelection) autoScrollTimer_.start();
}

void TPGImage::PicBoxMouseMove(const TPicBoxMouseEvent& e) {
  const QPoint p(PicBoxToImageX(e.X), PicBoxToImageY(e.Y));
  // These clamp the left and top edges to stay at least one pixel before the fixed right and
  // bottom, so the width and height never drop below 1.
  const int right = selLeft_ + selWidth_, bottom = selTop_ + selHeight_;
  const int left4 = std::min(p.x() - grabOffset_.x(), right - 1);
  const int top4 = std::min(p.y() - grabOffset_.y(), bottom - 1);
  switch (dragState_) {
    case dsIdle: return;
    case dsMoveImage: {
      int hOld = hBar_.Position(), vOld = vBar_.Position();
      hBar_.SetPosition(hOld + dragAnchor_.x() - e.X);
      vBar_.SetPosition(vOld + dragAnchor_.y() - e.Y);
      // The anchor moves only by what the bar really scrolled. With anchor 100 and the mouse at
      // 90, a full scroll keeps the anchor at 100; a bar already at its end sets it to 90, so
      // motion past the end is not stored.
      dragAnchor_ = QPoint(e.X + hBar_.Position() - hOld, e.Y + vBar_.Position() - vOld);
      viewport()->update();
      return;
    }
    case dsMoveSelection:
      // Keeps at least one selected pixel on the image: with width 10 on a 100-pixel image, left
      // stays within -9..99.
      SetSelectionBounds(std::min(std::max(p.x() - grabOffset_.x(), 1 - selWidth_), graphicWidth_ - 1),
                         std::min(std::max(p.y() - grabOffset_.y(), 1 - selHeight_), graphicHeight_ - 1),
                         selWidth_, selHeight_);
      return;
    case dsCreateSelection: {
      // Both corner pixels are included, hence +1: anchor 5 and mouse 2 give left 2 and width 4.
      int l = std::min(p.x(), createAnchor_.x()), t = std::min(p.y(), createAnchor_.y());
      SetSelectionBounds(l, t, std::max(p.x(), createAnchor_.x()) - l + 1,
                         std::max(p.y(), createAnchor_.y()) - t + 1);
      return;
    }
    case dsResizeTopLeft: SetSelectionBounds(left4, top4, right - left4, bottom - top4); return;
    case dsResizeTopMiddle: SetSelectionBounds(selLeft_, top4, selWidth_, bottom - top4); return;
    case dsResizeTopRight:
      // Widths and heights set from the right or bottom edge are held to at least 1.
      SetSelectionBounds(selLeft_, top4, std::max(p.x() - grabOffset_.x(), 1), bottom - top4);
      return;
    case dsResizeMiddleLeft: SetSelectionBounds(left4, selTop_, right - left4, selHeight_); return;
    case dsResizeMiddleRight:
      SetSelectionBounds(selLeft_, selTop_, std::max(p.x() - grabOffset_.x(), 1), selHeight_);
      return;
    case dsResizeBottomLeft:
      SetSelectionBounds(left4, selTop_, right - left4, std::max(p.y() - grabOffset_.y(), 1));
      return;
    case dsResizeBottomMiddle:
      SetSelectionBounds(selLeft_, selTop_, selWidth_, std::max(p.y() - grabOffset_.y(), 1));
      return;
    case dsResizeBottomRight:
      SetSelectionBounds(selLeft_, selTop_, std::max(p.x() - grabOffset_.x(), 1),
                         std::max(p.y() - grabOffset_.y(), 1));
      return;
  }
}

void TPGImage::PicBoxMouseUp(const TPicBoxMouseEvent&) {
  // The drag state is read before EndDrag resets it to idle.
  TDragState was = dragState_;
  EndDrag();
  // Moving, creating and resizing the selection end by turning it on and raising OnSelectionMade;
  // an image drag does not.
  if (was >= dsMoveSelection) {
    SetSelection(true);
    if (OnSelectionMade) OnSelectionMade(this);
  }
}

void TPGImage::EndDrag() {
  captured_ = false;
  autoScrollTimer_.stop();
  dragState_ = dsIdle;
}

void TPGImage::AutoScrollTick() {
  // Scrolls 5 pixels per tick toward whichever client edge the mouse has passed, unless the bar is
  // already at that end.
  QPoint c = viewport()->mapFromGlobal(QCursor::pos());
  if (c.x() < 0 && hBar_.Position() > 0) hBar_.SetPosition(hBar_.Position() - 5);
  if (c.y() < 0 && vBar_.Position() > 0) vBar_.SetPosition(vBar_.Position() - 5);
  // Range minus the client width is the highest position the bar can take.
  if (c.x() >= ClientWidth() && hBar_.Position() < hBar_.Range() - ClientWidth())
    hBar_.SetPosition(hBar_.Position() + 5);
  if (c.y() >= ClientHeight() && vBar_.Position() < vBar_.Range() - ClientHeight())
    vBar_.SetPosition(vBar_.Position() + 5);
}

// ---- cursor ----

QCursor TPGImage::CursorAt(QPoint c) const {
  // An application override cursor wins over every rule below.
  if (const QCursor* app = QApplication::overrideCursor()) return *app;
  QRect box = PicBoxClientRect();
  // Outside the PicBox, and while no drag has captured the mouse, the widget's own cursor is used
  // and OnSetCursor may change it.
  if (!Inside(box, c.x(), c.y()) && !captured_) {
    QCursor cursor = this->cursor();
    if (OnSetCursor) OnSetCursor(const_cast<TPGImage*>(this), cursor);
    return cursor;
  }
  int x = c.x() - box.left(), y = c.y() - box.top();
  QCursor cursor = picBox_.Cursor;
  const TActionMode m = actionMode_;
  // Later assignments override earlier ones: hand, then dashed cross, then move arrow, then resize
  // shape, with PicBoxOnSetCursor having the last word.
  if ((m == amMoveImage || m == amMoveSelectionMoveImage) && ImageScrollable())
    cursor = ViewCursor(dragState_ == dsMoveImage ? TViewCursor::ClosedHand : TViewCursor::OpenHand);
  if (m == amMoveResizeCreateSelection || m == amCreateSelection) cursor = ViewCursor(TViewCursor::DashedCross);
  if (MovesSelection(m) && selection_ && Inside(SelectionPicBoxRect(), x, y))
    cursor = ViewCursor(TViewCursor::MoveArrow);
  if (m == amMoveResizeCreateSelection && selection_) {
    static const Qt::CursorShape kShapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                               Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                               Qt::SizeVerCursor,   Qt::SizeFDiagCursor};
    int handle = HandleAt(x, y);
    if (handle >= 0) cursor = QCursor(kShapes[handle]);
  }
  if (PicBoxOnSetCursor) PicBoxOnSetCursor(const_cast<TPGImage*>(this), cursor);
  return cursor;
}

// ---- Qt mouse events of the viewport, routed to the PicBox ----

namespace {
TPicBoxMouseEvent ToPicBox(const QMouseEvent* e, const QRect& box) {
  // Viewport coordinates are shifted by the PicBox origin.
  QPoint p = e->position().toPoint();
  return {e->button(), e->modifiers(), p.x() - box.left(), p.y() - box.top()};
}
}  // namespace

void TPGImage::mousePressEvent(QMouseEvent* e) {
  QRect box = PicBoxClientRect();
  QPoint p = e->position().toPoint();
  // Presses outside the PicBox are ignored, so no drag can start there.
  if (!Inside(box, p.x(), p.y())) return;
  TPicBoxMouseEvent pe = ToPicBox(e, box);
  // On press and move the Own handler runs before the On handler; on release the order is
  // reversed.
  if (picBox_.OwnMouseDown) picBox_.OwnMouseDown(this, pe);
  if (picBox_.OnMouseDown) picBox_.OnMouseDown(this, pe);
}

void TPGImage::mouseMoveEvent(QMouseEvent* e) {
  QRect box = PicBoxClientRect();
  QPoint p = e->position().toPoint();
  // A drag whose button went up where we could not see it (a modal box took the mouse) ends.
  if (dragState_ != dsIdle && !(e->buttons() & Qt::LeftButton)) EndDrag();
  viewport()->setCursor(CursorAt(p));
  // A captured drag still receives moves outside the PicBox.
  if (!captured_ && !Inside(box, p.x(), p.y())) return;
  TPicBoxMouseEvent pe = ToPicBox(e, box);
  if (picBox_.OwnMouseMove) picBox_.OwnMouseMove(this, pe);
  if (picBox_.OnMouseMove) picBox_.OnMouseMove(this, pe);
}

void TPGImage::mouseReleaseEvent(QMouseEvent* e) {
  QRect box = PicBoxClientRect();
  QPoint p = e->position().toPoint();
  if (!captured_ && !Inside(box, p.x(), p.y())) return;
  TPicBoxMouseEvent pe = ToPicBox(e, box);
  if (picBox_.OnMouseUp) picBox_.OnMouseUp(this, pe);
  if (picBox_.OwnMouseUp) picBox_.OwnMouseUp(this, pe);
  // Refreshed after the release because the drag state behind the cursor choice may have changed.
  viewport()->setCursor(CursorAt(p));
}

void TPGImage::mouseDoubleClickEvent(QMouseEvent* e) {
  QRect box = PicBoxClientRect();
  QPoint p = e->position().toPoint();
  if (Inside(box, p.x(), p.y()) && picBox_.OnDblClick) picBox_.OnDblClick(this);
}

bool TPGImage::viewportEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
      // Hiding, deactivation or a lost grab ends any drag, since no release will arrive.
      if (dragState_ != dsIdle) EndDrag();  // capture lost without a release
      break;
    default: break;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

}  // namespace qv
