// TFormSlideShow, the "Slide Show" window: the pictures of one folder that match the checked
// "Formats", played one after another at a chosen delay, forwards or backwards, with a track
// bar to jump anywhere. Pictures come from a worker (TSlideDecoder) that decodes the next and
// the previous one ahead; the next step is timed from the moment a picture is on the screen,
// so a short delay never outruns a slow decode. "Print Thumbnails" prints the list as sheets of
// thumbnails from a copy of it, with its progress in the window.
// The parts live in their own files: building and settings (slide_show_form.cpp), playing
// (slide_show_play.cpp) and printing (slide_show_print.cpp).
#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "browser/model/folder_model.h"
#include "browser/print/print_command.h"
#include "browser/print/thumbnail_print_job.h"
#include "browser/slideshow/slide_decoder.h"
#include "browser/slideshow/slide_formats.h"
#include "platform/settings_store.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QShortcut;
class QSlider;
class QSpinBox;
class QToolButton;

namespace qv {

class TFolderTree;
class TIniOut;
class TPGImage;
class TPrintProgress;

// Per-user key of the slide show's settings.
extern const char* const kSlideShowKey;

class TFormSlideShow : public QDialog {
  Q_OBJECT

 public:
  // Starts in the stored folder; when there is none (or it is gone), in `startFolder`, else in
  // the home folder.
  TFormSlideShow(const SettingsStore& user, const QString& startFolder, QWidget* parent = nullptr);
  ~TFormSlideShow() override;

  // ---- state
  // Full paths of the pictures in play order.
  const QStringList& SlideFiles() const { return slideFiles_; }
  int Count() const { return int(slideFiles_.size()); }
  int Position() const;
  // The position whose picture (or failure to read) was handled last; -1 before any.
  int ShownPosition() const { return shownPosition_; }
  int PlayDirection() const { return playDirection_; }
  bool Playing() const { return playing_; }
  bool StepTimerActive() const { return stepTimer_.isActive(); }
  bool Printing() const { return printJob_ != nullptr; }
  TThumbnailPrintJob* PrintJob() const { return printJob_; }
  QString Folder() const;
  const QString& SlideMaskText() const { return slideMask_; }
  TSlideFormats Formats() const;

  // ---- parts
  TSlideDecoder& Decoder() { return decoder_; }
  TPGImage& ImageDisplay() { return *imageDisplay_; }
  QSlider& TrackBarProgress() { return *trackBar_; }
  TFolderTree& DirectoryListBox() { return *tree_; }
  QCheckBox& FormatBox(int item) { return *formatBoxes_[size_t(item)]; }
  QGroupBox& FormatsGroup() { return *formatsGroup_; }
  QWidget& PlayPanel() { return *playPanel_; }
  QToolButton& SpeedButtonFirstOne() { return *first_; }
  QToolButton& SpeedButtonPlayReverse() { return *playReverse_; }
  QToolButton& SpeedButtonPlayForward() { return *playForward_; }
  QToolButton& SpeedButtonLastOne() { return *last_; }
  QToolButton& SpeedButtonPause() { return *pause_; }
  QCheckBox& CheckBoxStretch() { return *stretch_; }
  QSpinBox& SpinEditDelay() { return *delay_; }
  QPushButton& BitBtnPrint() { return *print_; }
  QPushButton& BitBtnCancel() { return *close_; }
  TPrintProgress& PrintProgress() { return *progress_; }
  QLabel& ImagePane() { return *imagePane_; }
  QLabel& FilesPane() { return *filesPane_; }

  // ---- commands
  bool GoToFolder(const QString& path);
  void SetFormats(const TSlideFormats& formats);
  void PlayForward() { Play(1); }
  void PlayReverse() { Play(-1); }
  void Pause();
  void FirstOne();
  void LastOne();
  // Space: pauses a running show, else plays on in the last direction.
  void TogglePlay();
  void PrintThumbnails();
  // Tests print without the dialogs.
  void SetPrintPreparer(TPrintPreparer preparer) { preparer_ = std::move(preparer); }

 signals:
  // The picture of this position is on the screen, or could not be read (the previous stays).
  void SlideShown(int position, bool failed);
  void PrintFinished(qv::TPrintOutcome outcome);

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // building and settings
  void BuildLayout();
  QWidget* BuildPlayPanel();
  void LoadSettings();
  void SaveSettings();
  // playing
  void FormatsChanged();
  void FolderChanged(const QString& path);
  void CollectSlides();
  void PositionChanged(int position);
  void ShowCurrent();
  void Decoded(const TSlidePicture& picture);
  void Present(TSlidePicture picture);
  void ApplyFit();
  void FitChanged();
  void UpdateButtons();
  void Play(int direction);
  void StopPlaying();
  void Step();
  TSlideRequest RequestFor(int position) const;
  // printing
  void SetPrintingLook(bool printing);
  void PrintDone(TPrintOutcome outcome, const QString& error);

  SettingsStore user_;
  std::unique_ptr<TIniOut> binder_;
  TFolderModel model_;
  TSlideDecoder decoder_;
  QStringList slideFiles_;
  QString slideMask_;
  int playDirection_ = 1;
  bool playing_ = false;
  bool closing_ = false;
  int shownPosition_ = -1;
  TSlideRequest wanted_;
  QTimer stepTimer_;
  QTimer dragTimer_;    // a dragged track bar decodes where it rests
  QTimer resizeTimer_;  // a fitted picture is decoded again for a new display size
  TPrintPreparer preparer_;
  TThumbnailPrintJob* printJob_ = nullptr;

  QSlider* trackBar_ = nullptr;
  TPGImage* imageDisplay_ = nullptr;
  QGroupBox* formatsGroup_ = nullptr;
  std::array<QCheckBox*, kSlideFormatCount> formatBoxes_{};
  TFolderTree* tree_ = nullptr;
  QWidget* playPanel_ = nullptr;
  QWidget* playButtons_ = nullptr;
  QToolButton* first_ = nullptr;
  QToolButton* playReverse_ = nullptr;
  QToolButton* playForward_ = nullptr;
  QToolButton* last_ = nullptr;
  QToolButton* pause_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QSpinBox* delay_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* close_ = nullptr;
  TPrintProgress* progress_ = nullptr;
  QLabel* dirLabel_ = nullptr;
  QLabel* imagePane_ = nullptr;
  QLabel* filesPane_ = nullptr;
  QShortcut* space_ = nullptr;
};

}  // namespace qv
