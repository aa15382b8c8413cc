// The start-up splash: a borderless 430 x 96 picture with "Loading..." that stays on top
// until the frame is shown.
#pragma once

#include <QWidget>

namespace qv {

class TSplash : public QWidget {
  Q_OBJECT

 public:
  TSplash();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace qv
