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
  // Processes events until the timer has fired, then closes.
  void CloseWhenAllowed();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QTimer timer_;
};

}  // namespace qv
