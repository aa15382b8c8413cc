// Companions of the usual controls that let the image behind them show through: placed over a
// TPGImage they paint only their text and frame. On from construction.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace qv {

// Shared switch: while transparent the control skips its background.
template <class Base>
class TTransparent : public Base {
 public:
  explicit TTransparent(QWidget* parent = nullptr) : Base(parent) { SetTransparent(true); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on) {
    transparent_ = on;
    this->setAutoFillBackground(!on);
    this->setAttribute(Qt::WA_NoSystemBackground, on);
    this->setAttribute(Qt::WA_TranslucentBackground, on);
    this->update();
  }

 private:
  bool transparent_ = true;
};

class TPGLabel : public TTransparent<QLabel> {
 public:
  using TTransparent::TTransparent;
};
class TPGRadioButton : public TTransparent<QRadioButton> {
 public:
  using TTransparent::TTransparent;
};
class TPGCheckBox : public TTransparent<QCheckBox> {
 public:
  using TTransparent::TTransparent;
};
class TPGGroupBox : public TTransparent<QGroupBox> {
 public:
  using TTransparent::TTransparent;
};
class TPGPanel : public TTransparent<QFrame> {
 public:
  using TTransparent::TTransparent;
};
// A bevel has no background at all and always counts as transparent.
class TPGBevel : public QFrame {
 public:
  explicit TPGBevel(QWidget* parent = nullptr) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setAttribute(Qt::WA_TranslucentBackground);
  }
};

}  // namespace qv
