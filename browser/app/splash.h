// The browser's splash: a borderless picture of 430 x 96 on top of the other windows, which
// agrees to close only once its 750 ms timer has fired.
#pragma once

#include <QTimer>
#include <QWidget>

namespace qv {

class TBrowserSplash : public QWidget {
  Q_OBJECT

 public:
  explicit TBrowserSplash(QWidget* parent = nullptr);
  bool MayClose() const { return !timer_.isActive(); }
  // Closes (and frees itself) once the timer has fired; at once when it already has.
  void CloseWhenAllowed();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QTimer timer_;
};

}  // namespace qv
