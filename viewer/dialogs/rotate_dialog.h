// TRotateFrm, the "Rotate" dialog: right or left by 90, 180, 270 or a free angle, with a
// preview turned from a small copy of the picture on a worker thread. It only collects the
// choice and keeps it in the machine-wide settings; the Rotate command does the work.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "viewer/commands/operation_images.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace qv {

class TIniOut;
class TPGImage;
class TPixelGraphic;

// A group of radio buttons known by the index of the checked one, as the settings keep it.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

 public:
  TRadioGroup(const QString& title, const QStringList& captions, QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const { return buttons_.value(index); }

 signals:
  void Clicked(int index);

 private:
  QList<QRadioButton*> buttons_;
};

// Turns a small copy of a picture on a worker, one angle at a time: while one preview is
// being made, later requests replace each other and only the newest is made next.
class TRotatePreviewer : public QObject {
  Q_OBJECT

 public:
  using TReady = std::function<void(double angle, std::unique_ptr<TPixelGraphic> preview)>;
  // `copy` (from PreviewCopy) belongs to the worker from now on.
  TRotatePreviewer(std::unique_ptr<TPixelGraphic> copy, TReady ready, QObject* parent = nullptr);
  ~TRotatePreviewer() override;  // stops and waits for the worker

  void Request(double angle);

 private:
  void Loop();

  std::unique_ptr<TPixelGraphic> copy_;  // worker only
  TReady ready_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<double> pending_;
  bool stop_ = false;
  std::thread worker_;
};

class TRotateFrm : public QDialog {
  Q_OBJECT

 public:
  // `source` is the document's picture. It is read here only: its size for the check on OK,
  // and a copy reduced to the preview's size that every preview turns.
  explicit TRotateFrm(TPixelGraphic* source, QWidget* parent = nullptr);
  ~TRotateFrm() override;

  bool Left() const;
  TRotateChoice Choice() const;
  // The angle handed to Rotate; nothing when the free angle is not a number.
  std::optional<double> Angle() const;

  TRadioGroup* DirectionGroup() const { return direction_; }
  QRadioButton* DegreeButton(TRotateChoice c) const { return degrees_[c]; }
  QLineEdit* FreeField() const { return free_; }
  QCheckBox* PreviewBox() const { return showPreview_; }
  TPGImage* Preview() const { return preview_; }
  // The angle of the preview shown now; nothing while it is empty.
  std::optional<double> PreviewAngle() const { return previewAngle_; }

  static const char* const kRotateKey;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Build();
  void RefreshPreview();
  void PreviewReady(double angle, std::unique_ptr<TPixelGraphic> preview);

  int sourceWidth_ = 0, sourceHeight_ = 0, sourceBits_ = 24;
  std::unique_ptr<TPixelGraphic> previewCopy_;  // until the first preview hands it to the worker
  TRadioGroup* direction_;
  QRadioButton* degrees_[4];
  QLineEdit* free_ = nullptr;
  QCheckBox* showPreview_ = nullptr;
  TPGImage* preview_ = nullptr;
  std::optional<double> previewAngle_;
  std::optional<double> wanted_;
  std::unique_ptr<TIniOut> settings_;
  std::unique_ptr<TRotatePreviewer> previewer_;
};

}  // namespace qv
