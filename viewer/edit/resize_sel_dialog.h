// TResizeSel: the Expand Selection and Contract Selection dialog. Two pixel counts, X for the
// left and right sides and Y for the top and bottom, each 0 .. 32768.
#pragma once

#include <QDialog>

class QSpinBox;

namespace qv {

class TResizeSel : public QDialog {
  Q_OBJECT

 public:
  TResizeSel(const QString& title, QWidget* parent = nullptr);

  int X() const;
  int Y() const;
  QSpinBox* X1() const { return x_; }
  QSpinBox* Y1() const { return y_; }

 private:
  QSpinBox* x_;
  QSpinBox* y_;
};

}  // namespace qv
