// TPicBox: the rectangle inside the view that has exactly the displayed size of the image.
// It is a virtual rectangle, not a widget, because zoomed images can exceed the largest widget
// Qt allows. The view routes mouse and paint events to it.
#pragma once

#include <QColor>
#include <QCursor>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace qv {

class TPGImage;

struct TPicBoxMouseEvent {
  Qt::MouseButton Button = Qt::NoButton;
  Qt::KeyboardModifiers Modifiers;
  int X = 0, Y = 0;  // PicBox pixels
};

using TPicBoxMouseHandler = std::function<void(TPGImage* sender, const TPicBoxMouseEvent&)>;
using TPicBoxPaintHandler = std::function<void(TPGImage* sender, QPainter& painter)>;

class TPicBox {
 public:
  // Layout position (before scrolling) and size, in the view's client pixels.
  int Left() const { return bounds_.left(); }
  int Top() const { return bounds_.top(); }
  int Width() const { return bounds_.width(); }
  int Height() const { return bounds_.height(); }
  const QRect& Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height) {
    bounds_ = QRect(left, top, width, height);
  }

  QColor Color{Qt::white};
  QCursor Cursor{Qt::ArrowCursor};
  QString Hint;
  int Tag = 0;

  // The view's handlers, and the user's: down and move call the view first, up calls the user
  // first, paint calls the view's selection drawing first.
  TPicBoxMouseHandler OwnMouseDown, OwnMouseMove, OwnMouseUp;
  TPicBoxPaintHandler OwnPaint;
  TPicBoxMouseHandler OnMouseDown, OnMouseMove, OnMouseUp;
  TPicBoxPaintHandler OnPaint;
  std::function<void(TPGImage*)> OnClick, OnDblClick;

 private:
  QRect bounds_;
};

}  // namespace qv
