// TFormSlideShow: building the window, its settings, and closing.
#include "browser/slideshow/slide_show_form.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "browser/print/print_progress.h"
#include "browser/window/folder_tree.h"
#include "image/view/pg_image.h"
#include "platform/ini_out.h"

namespace qv {

// The one key used by LoadSettings and SaveSettings for the folder, delay, fit flag and Formats
// value.
const char* const kSlideShowKey = "Software\\Brannock Quill\\Lanternis";

namespace {

// Text, tooltip and accessible name all carry the caption, so an icon-only button can still be
// found by name and read aloud.
QToolButton* SpeedButton(const char* name, const QString& caption, const QIcon& icon,
                         QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolTip(caption);
  b->setAccessibleName(caption);
  b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  return b;
}

// Flips a 32×32 rendering of the play icon horizontally to make the reverse arrow; the new icon
// holds only that one size.
QIcon Mirrored(const QIcon& icon) {
  return QIcon(icon.pixmap(32, 32).transformed(QTransform().scale(-1, 1)));
}

}  // namespace

TFormSlideShow::TFormSlideShow(const SettingsStore& user, const QString& startFolder,
                               QWidget* parent)
    : QDialog(parent), user_(user) {
  setObjectName(QStringLiteral("FormSlideShow"));
  setWindowTitle(QStringLiteral("Slide Show"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  // Single shot because Present restarts it after each picture is on screen; a repeating timer
  // would step on while a slow decode is still running.
  stepTimer_.setSingleShot(true);
  // Never early: a slide stays at least the chosen delay.
  stepTimer_.setTimerType(Qt::PreciseTimer);
  // PositionChanged restarts it on every move while dragging, so it fires only after 60 ms at
  // rest; ShowCurrent then decodes that position.
  dragTimer_.setSingleShot(true);
  dragTimer_.setInterval(60);
  // eventFilter restarts it on each resize of the display, so the new decode begins 150 ms after
  // the last resize.
  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(150);
  BuildLayout();
  resize(682, 566);
  // Children get their sizes now, so the first picture is decoded for the display as shown.
  layout()->activate();

  // Gives the model a full mask before the stored choices are read. FormatsChanged never passes an
  // empty mask on, so with no box checked the model keeps this one while CollectSlides lists
  // nothing.
  model_.SetMasks(SlideMask(AllSlideFormats()));
  LoadSettings();
  // Repeated after LoadSettings because SetFormats runs only when a stored Formats value of the
  // right length exists; otherwise all boxes stay checked.
  slideMask_ = SlideMask(Formats());
  model_.SetMasks(slideMask_);
  ApplyFit();

  connect(&stepTimer_, &QTimer::timeout, this, &TFormSlideShow::Step);
  connect(&dragTimer_, &QTimer::timeout, this, &TFormSlideShow::ShowCurrent);
  connect(&resizeTimer_, &QTimer::timeout, this, [this] {
    // Decodes again only for a fitted picture whose request for the new display size differs from
    // the one wanted. A resize that ends at the old size compares equal and starts nothing.
    if (wanted_.fit && !slideFiles_.isEmpty() && RequestFor(Position()) != wanted_) ShowCurrent();
  });
  connect(&decoder_, &TSlideDecoder::Decoded, this, &TFormSlideShow::Decoded);
  connect(tree_, &TFolderTree::FolderChanged, this, &TFormSlideShow::FolderChanged);
  for (QCheckBox* box : formatBoxes_)
    connect(box, &QCheckBox::toggled, this, &TFormSlideShow::FormatsChanged);
  connect(trackBar_, &QSlider::valueChanged, this, &TFormSlideShow::PositionChanged);
  // On release the pending drag decode is dropped and the rest position is shown at once. This is
  // skipped only when that same request is already wanted and its position was shown.
  connect(trackBar_, &QSlider::sliderReleased, this, [this] {
    dragTimer_.stop();
    if (RequestFor(Position()) != wanted_ || shownPosition_ != Position()) ShowCurrent();
  });
  connect(first_, &QToolButton::clicked, this, &TFormSlideShow::FirstOne);
  connect(playReverse_, &QToolButton::clicked, this, &TFormSlideShow::PlayReverse);
  connect(playForward_, &QToolButton::clicked, this, &TFormSlideShow::PlayForward);
  connect(last_, &QToolButton::clicked, this, &TFormSlideShow::LastOne);
  connect(pause_, &QToolButton::clicked, this, &TFormSlideShow::Pause);
  connect(stretch_, &QCheckBox::toggled, this, &TFormSlideShow::FitChanged);
  connect(print_, &QPushButton::clicked, this, &TFormSlideShow::PrintThumbnails);
  // Close goes through reject, which reaches done below, where settings are saved.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  space_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
  connect(space_, &QShortcut::activated, this, &TFormSlideShow::TogglePlay);

  // The stored folder, else the caller's, else home.
  const QString stored = dirLabel_->text();
  // A folder is tried only if it exists; if GoToFolder still refuses it, the next choice is tried.
  // If home fails too, no folder is set and the list stays empty.
  if (!(QFileInfo(stored).isDir() && GoToFolder(stored)) &&
      !(QFileInfo(startFolder).isDir() && GoToFolder(startFolder)))
    GoToFolder(QDir::homePath());
}

TFormSlideShow::~TFormSlideShow() {
  // done checks the same flag, so its shutdown steps are skipped once destruction has begun.
  closing_ = true;
  if (printJob_) printJob_->Cancel();
  decoder_.Clear();
}

void TFormSlideShow::BuildLayout() {
  trackBar_ = new QSlider(Qt::Horizontal, this);
  trackBar_->setObjectName(QStringLiteral("TrackBarProgress"));
  trackBar_->setAccessibleName(QStringLiteral("Progress"));
  trackBar_->setTickPosition(QSlider::TicksAbove);
  // Stays 0..0 until CollectSlides sets the maximum to count−1; a page step of 1 moves one slide
  // per page key.
  trackBar_->setRange(0, 0);
  trackBar_->setPageStep(1);

  imageDisplay_ = new TPGImage(this);
  imageDisplay_->setObjectName(QStringLiteral("ImageDisplay"));
  imageDisplay_->setAccessibleName(QStringLiteral("Image"));
  imageDisplay_->SetBorderStyle(bsNone);
  imageDisplay_->SetCenter(true);
  imageDisplay_->SetStretch(sZoomKAR);
  imageDisplay_->SetStretchMode(smPrecise);
  imageDisplay_->ReadWarningAction = pgwaIgnore;
  // Lets eventFilter see the display's resize events.
  imageDisplay_->installEventFilter(this);

  formatsGroup_ = new QGroupBox(QStringLiteral("Formats"), this);
  formatsGroup_->setObjectName(QStringLiteral("Formats"));
  auto* formats = new QGridLayout(formatsGroup_);
  formats->setContentsMargins(6, 4, 6, 4);
  // Item i lands at row i % 3, column i / 3: PNG (3) at row 0, column 1; DIB (8) at row 2, column
  // 2.
  for (int i = 0; i < kSlideFormatCount; ++i) {
    auto* box = new QCheckBox(SlideFormatCaption(i), formatsGroup_);
    box->setObjectName(QStringLiteral("Format%1").arg(i));
    box->setChecked(true);
    formatBoxes_[size_t(i)] = box;
    // Three columns, filled top to bottom.
    formats->addWidget(box, i % 3, i / 3);
  }

  tree_ = new TFolderTree(this);
  tree_->setObjectName(QStringLiteral("DirectoryListBox"));
  tree_->setRootIsDecorated(false);

  dirLabel_ = new QLabel(this);
  dirLabel_->setObjectName(QStringLiteral("DirLabel"));
  // Never shown; it holds the folder path only so the settings binder can save and load it as
  // "DirLabel" Text, and the constructor reads it back as the stored folder.
  dirLabel_->hide();

  auto* right = new QVBoxLayout;
  right->addWidget(formatsGroup_);
  right->addWidget(tree_, 1);
  playPanel_ = BuildPlayPanel();
  right->addWidget(playPanel_);
  auto* rightPanel = new QWidget(this);
  rightPanel->setLayout(right);
  // The side panel keeps 210 px; the image display takes all remaining width, which is the box a
  // fitted picture is decoded for.
  rightPanel->setFixedWidth(210);
  right->setContentsMargins(0, 0, 0, 0);

  auto* middle = new QHBoxLayout;
  middle->addWidget(imageDisplay_, 1);
  middle->addWidget(rightPanel);

  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  imagePane_ = new QLabel(status);
  imagePane_->setObjectName(QStringLiteral("RzStatusPane1"));
  imagePane_->setAccessibleDescription(QStringLiteral("Current image"));
  filesPane_ = new QLabel(status);
  filesPane_->setObjectName(QStringLiteral("RzGlyphStatus1"));
  filesPane_->setAccessibleDescription(QStringLiteral("Number of files"));
  // 75 % and 25 % of the width.
  status->addWidget(imagePane_, 3);
  status->addWidget(filesPane_, 1);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(4, 4, 4, 0);
  all->addWidget(trackBar_);
  all->addLayout(middle, 1);
  all->addWidget(status);
}

QWidget* TFormSlideShow::BuildPlayPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("PlayPanel"));
  QStyle* s = style();
  playButtons_ = new QWidget(panel);
  first_ = SpeedButton("SpeedButtonFirstOne", QStringLiteral("First"),
                       s->standardIcon(QStyle::SP_MediaSkipBackward), playButtons_);
  playReverse_ = SpeedButton("SpeedButtonPlayReverse", QStringLiteral("Play Reverse"),
                             Mirrored(s->standardIcon(QStyle::SP_MediaPlay)), playButtons_);
  playForward_ = SpeedButton("SpeedButtonPlayForward", QStringLiteral("Play Forward"),
                             s->standardIcon(QStyle::SP_MediaPlay), playButtons_);
  last_ = SpeedButton("SpeedButtonLastOne", QStringLiteral("Last"),
                      s->standardIcon(QStyle::SP_MediaSkipForward), playButtons_);
  pause_ = SpeedButton("SpeedButtonPause", QStringLiteral("Pause"),
                       s->standardIcon(QStyle::SP_MediaPause), playButtons_);
  auto* buttons = new QHBoxLayout(playButtons_);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (QToolButton* b : {first_, playReverse_, playForward_, last_, pause_}) buttons->addWidget(b);

  stretch_ = new QCheckBox(QStringLiteral("Fit to Window"), panel);
  stretch_->setObjectName(QStringLiteral("CheckBoxStretch"));
  delay_ = new QSpinBox(panel);
  delay_->setObjectName(QStringLiteral("SpinEditDelay"));
  // 1 ms to one minute per slide; the default of 1000 matches the binder's default.
  delay_->setRange(1, 60000);
  delay_->setSingleStep(50);
  delay_->setValue(1000);
  delay_->setAccessibleName(QStringLiteral("ms/image"));
  auto* delayLabel = new QLabel(QStringLiteral("ms/image"), panel);
  delayLabel->setBuddy(delay_);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(delay_, 1);
  delayRow->addWidget(delayLabel);

  print_ = new QPushButton(QStringLiteral("Print Thumbnails"), panel);
  print_->setObjectName(QStringLiteral("BitBtnPrint"));
  // Without autoDefault, Enter in the dialog does not press Print or Close.
  print_->setAutoDefault(false);
  close_ = new QPushButton(QStringLiteral("Close"), panel);
  close_->setObjectName(QStringLiteral("BitBtnCancel"));
  close_->setAutoDefault(false);
  progress_ = new TPrintProgress(panel);
  progress_->hide();

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(playButtons_);
  layout->addWidget(stretch_);
  layout->addLayout(delayRow);
  layout->addWidget(progress_);
  layout->addWidget(print_);
  layout->addWidget(close_);
  return panel;
}

void TFormSlideShow::LoadSettings() {
  const QString key = QString::fromLatin1(kSlideShowKey);
  const QString folder = QFileInfo(user_.FileName()).absolutePath();
  // Ties the hidden folder label, the delay spin box and the Fit to Window box to the values Path,
  // Delay and FitToWindow under the slide-show key, in the settings file's folder.
  binder_ = std::make_unique<TIniOut>(
      this, user_.Hive(),
      QStringList{QStringLiteral("DirLabel;Text;;%1;Path;;0").arg(key),
                  QStringLiteral("SpinEditDelay;Value;1000;%1;Delay;;0").arg(key),
                  QStringLiteral("CheckBoxStretch;Checked;False;%1;FitToWindow;;0").arg(key)},
      folder);
  // A value that cannot be read leaves the control as it is: 1000 ms, not fitted, no folder.
  binder_->Load();
  // Set once here from the loaded delay; Present and Play later pass delay_->value() straight to
  // start.
  stepTimer_.setInterval(delay_->value());
  // Opens without creating. A missing key, a missing value or a value of the wrong length each
  // leave the boxes all checked.
  if (auto k = user_.OpenKey(key, false))
    if (auto value = k->ReadBinary(QStringLiteral("Formats")))
      if (auto formats = SlideFormatsFromValue(*value)) SetFormats(*formats);
}

void TFormSlideShow::SaveSettings() {
  binder_->Save();
  // Opened with create, so the Formats value is written even on first use.
  if (auto key = user_.OpenKey(QString::fromLatin1(kSlideShowKey), true))
    key->WriteBinary(QStringLiteral("Formats"), SlideFormatsValue(Formats()));
}

QString TFormSlideShow::Folder() const {
  return tree_->CurrentPath();
}

TSlideFormats TFormSlideShow::Formats() const {
  TSlideFormats formats;
  for (int i = 0; i < kSlideFormatCount; ++i)
    formats[size_t(i)] = formatBoxes_[size_t(i)]->isChecked();
  return formats;
}

void TFormSlideShow::SetFormats(const TSlideFormats& formats) {
  // One change of the list, not one per box.
  for (int i = 0; i < kSlideFormatCount; ++i) {
    // Blocks toggled for each box, so FormatsChanged runs once below instead of nine times.
    QSignalBlocker quiet(formatBoxes_[size_t(i)]);
    formatBoxes_[size_t(i)]->setChecked(formats[size_t(i)]);
  }
  FormatsChanged();
}

bool TFormSlideShow::GoToFolder(const QString& path) {
  return tree_->GoTo(path);
}

// Every way of closing (Close button, Esc, window close) ends here. closing_ makes the shutdown
// steps run at most once even if done is called again.
void TFormSlideShow::done(int result) {
  if (!closing_) {
    closing_ = true;
    // Closing stops a print job; what was printed so far is not sent.
    if (printJob_) printJob_->Cancel();
    // Stopping the timers before saving means no Step, drag or resize decode starts while the
    // window closes.
    StopPlaying();
    dragTimer_.stop();
    resizeTimer_.stop();
    SaveSettings();
    decoder_.Clear();
  }
  QDialog::done(result);
}

bool TFormSlideShow::eventFilter(QObject* watched, QEvent* e) {
  // Only a fitted picture depends on the display's size; for an unfitted one a resize needs no new
  // decode.
  if (watched == imageDisplay_ && e->type() == QEvent::Resize && wanted_.fit) resizeTimer_.start();
  // The base filter still runs, so the display receives its own resize as usual.
  return QDialog::eventFilter(watched, e);
}

}  // namespace qv
