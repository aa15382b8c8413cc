/*
 * Runs the Change Canvas Size dialog: a new width and height, plus the border the old picture
 * gains or loses on each side. The borders are kept so that top plus bottom equals the height
 * change, and left plus right equals the width change. Editing a size or a border recomputes the
 * opposite border. Ticking a Center box locks that axis's borders and splits the change between
 * them, and a nine-button presets panel sets the centring and zeroes chosen borders. A TIniOut
 * table keyed by object name loads and saves the fields, and OK refuses sizes the picture library
 * cannot hold.
 */
#include "viewer/dialogs/canvas_size_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/ini_out.h"
#include "viewer/commands/operation_images.h"

namespace qv {

const char* const TCanvasSize::kCanvasKey = "software\\QvViewer\\CanvasResize\\";

namespace {

// Only the upper bound of the size fields; whether a size is actually possible is decided by
// ImageSizeProblem at OK.
constexpr int kMaxSide = 999999999;

void Hint(QWidget* w, const QString& text) {
  w->setToolTip(text);
  w->setStatusTip(text);
}

QSpinBox* Field(QWidget* parent, const char* name, const QString& accessible, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setAccessibleName(accessible);
  s->setRange(low, high);
  s->setMinimumWidth(90);
  return s;
}

// Keeps a 64-bit border within -INT_MAX..INT_MAX, the same symmetric range as the border fields.
int Clamped(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -INT_MAX, INT_MAX));
}

// Each entry starts with an object name set in Build and the property to keep, and ends with the
// key and the value name. Renaming a widget in Build loses its saved value.
QStringList SettingsTable() {
  const QString key = QLatin1String(TCanvasSize::kCanvasKey);
  return {
      "CheckBox1;Checked;False;" + key + ";CenterV",
      "CheckBox2;Checked;False;" + key + ";CenterH",
      "NWidth1;Value;;" + key + ";LastWidth",
      "NHeight1;Value;;" + key + ";LastHeight",
      "Top1;Value;;" + key + ";LastTop",
      "Bottom1;Value;;" + key + ";LastBottom",
      "Left1;Value;;" + key + ";LastLeft",
      "Right1;Value;;" + key + ";LastRigth",
  };
}

// One preset: whether each Center box ends up ticked, and which borders are set to 0.
struct TPresetRule {
  const char* hint;
  const char* glyph;
  bool centerV, centerH;
  bool zeroTop, zeroBottom, zeroLeft, zeroRight;
};

// Laid out row by row in a 3 x 3 grid, so index i sits at row i / 3, column i % 3, and is cast to
// TAlignPreset in that order. For example, index 7 (Bottom Center) ticks Center Horizontally and
// zeroes the bottom.
const TPresetRule kPresets[9] = {
    {"Align: Top Left", "\u2196", false, false, true, false, true, false},
    {"Align: Top Center", "\u2191", false, true, true, false, false, false},
    {"Align: Top Right", "\u2197", false, false, true, false, false, true},
    {"Align: Middle Left", "\u2190", true, false, false, false, true, false},
    {"Align: Middle Center", "\u25CF", true, true, false, false, false, false},
    {"Align: Middle Right", "\u2192", true, false, false, false, false, true},
    {"Align: Bottom Left", "\u2199", false, false, false, true, true, false},
    {"Align: Bottom Center", "\u2193", false, true, false, true, false, false},
    {"Align: Bottom Right", "\u2198", false, false, false, true, false, true},
};

}  // namespace

TCanvasSize::TCanvasSize(int currentWidth, int currentHeight, QWidget* parent)
    : QDialog(parent), currentWidth_(currentWidth), currentHeight_(currentHeight) {
  setObjectName(QStringLiteral("CanvasSize"));
  setWindowTitle(tr("Change Canvas Size"));
  Build();
  cWidth_->setText(QString::number(currentWidth));
  cHeight_->setText(QString::number(currentHeight));
  // Clamped into the fields' 1..kMaxSide range, so a 0 x 0 picture starts at 1 x 1.
  newWidth_->setValue(std::clamp(currentWidth, 1, kMaxSide));
  newHeight_->setValue(std::clamp(currentHeight, 1, kMaxSide));
  // Stored values arrive one by one; the placement is worked out once they are all in.
  loading_ = true;
  // Load sets fields and boxes whose signals reach ApplyCenter, NewSizeChanged and Balance; while
  // loading_ is set, each of these returns at once.
  settings_ = std::make_unique<TIniOut>(this, hkCurrentUser, SettingsTable());
  settings_->Load();
  loading_ = false;
  // Centring runs first, then the sizes. NewSizeChanged sets bottom and right from the top and
  // left that centring may just have set.
  ApplyCenter(true);
  ApplyCenter(false);
  NewSizeChanged(true);
  NewSizeChanged(false);
}

TCanvasSize::~TCanvasSize() = default;

void TCanvasSize::Build() {
  auto* top = new QVBoxLayout(this);

  auto* dimension = new QGroupBox(tr("Dimension"), this);
  auto* dg = new QGridLayout(dimension);
  newHeight_ = Field(dimension, "NHeight1", tr("New Height"), 1, kMaxSide);
  Hint(newHeight_, tr("New height for the canvas"));
  newWidth_ = Field(dimension, "NWidth1", tr("New Width"), 1, kMaxSide);
  Hint(newWidth_, tr("New width for the canvas"));
  auto* hl = new QLabel(tr("New &Height:"), dimension);
  hl->setBuddy(newHeight_);
  auto* wl = new QLabel(tr("New &Width:"), dimension);
  wl->setBuddy(newWidth_);
  dg->addWidget(hl, 0, 0);
  dg->addWidget(newHeight_, 0, 1);
  dg->addWidget(wl, 1, 0);
  dg->addWidget(newWidth_, 1, 1);
  dg->addWidget(new QLabel(tr("Current Height:"), dimension), 2, 0);
  cHeight_ = new QLabel(dimension);
  cHeight_->setObjectName(QStringLiteral("CHeight"));
  cHeight_->setAccessibleDescription(tr("Current Height"));
  dg->addWidget(cHeight_, 2, 1);
  dg->addWidget(new QLabel(tr("Current Width:"), dimension), 3, 0);
  cWidth_ = new QLabel(dimension);
  cWidth_->setObjectName(QStringLiteral("CWidth"));
  cWidth_->setAccessibleDescription(tr("Current Width"));
  dg->addWidget(cWidth_, 3, 1);
  top->addWidget(dimension);

  auto* placement = new QGroupBox(tr("Image Placement"), this);
  auto* pg = new QGridLayout(placement);
  centerV_ = new QCheckBox(tr("Center &Vertically"), placement);
  centerV_->setObjectName(QStringLiteral("CheckBox1"));
  centerH_ = new QCheckBox(tr("Center &Horizontally"), placement);
  centerH_->setObjectName(QStringLiteral("CheckBox2"));
  pg->addWidget(centerV_, 0, 0, 1, 2);
  pg->addWidget(centerH_, 1, 0, 1, 2);
  // Borders may be negative, which trims the old picture on that side.
  top_ = Field(placement, "Top1", tr("Top"), -INT_MAX, INT_MAX);
  bottom_ = Field(placement, "Bottom1", tr("Bottom"), -INT_MAX, INT_MAX);
  left_ = Field(placement, "Left1", tr("Left"), -INT_MAX, INT_MAX);
  right_ = Field(placement, "Right1", tr("Right"), -INT_MAX, INT_MAX);
  const std::pair<const char*, QSpinBox*> borders[] = {
      {"&Top:", top_}, {"&Bottom:", bottom_}, {"&Left:", left_}, {"&Right:", right_}};
  int row = 2;
  // The four border rows fill rows 2 to 5, which leaves row for the Presets button.
  for (auto [caption, field] : borders) {
    auto* l = new QLabel(tr(caption), placement);
    l->setBuddy(field);
    pg->addWidget(l, row, 0);
    pg->addWidget(field, row++, 1);
  }
  presetsButton_ = new QPushButton(tr("Presets"), placement);
  presetsButton_->setObjectName(QStringLiteral("Presets"));
  pg->addWidget(presetsButton_, row, 0, 1, 2, Qt::AlignLeft);
  top->addWidget(placement);
  top->addStretch(1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  Hint(ok, tr("Apply the canvas resize"));
  ok->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TCanvasSize::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TCanvasSize::reject);
  top->addWidget(buttons);

  presets_ = BuildPresets();

  connect(centerV_, &QCheckBox::toggled, this, [this] { ApplyCenter(true); });
  connect(centerH_, &QCheckBox::toggled, this, [this] { ApplyCenter(false); });
  connect(newHeight_, &QSpinBox::valueChanged, this, [this] { NewSizeChanged(true); });
  connect(newWidth_, &QSpinBox::valueChanged, this, [this] { NewSizeChanged(false); });
  for (QSpinBox* f : {top_, bottom_, left_, right_})
    connect(f, &QSpinBox::valueChanged, this, [this, f] { Balance(f); });
  connect(presetsButton_, &QPushButton::clicked, this, [this] { ShowPresets(); });
  resize(244, 417);
}

// A child frame that floats over the dialog rather than a separate window. ShowPresets shows it;
// Close or a preset click hides it.
QFrame* TCanvasSize::BuildPresets() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("AlignPresets"));
  panel->setAccessibleName(tr("Align Presets"));
  panel->setWindowTitle(tr("Align Presets"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setAutoFillBackground(true);
  auto* grid = new QGridLayout(panel);
  grid->setSpacing(2);
  for (int i = 0; i < 9; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kPresets[i].glyph), panel);
    b->setFixedSize(35, 35);
    b->setAccessibleName(tr(kPresets[i].hint));
    Hint(b, tr(kPresets[i].hint));
    presetButtons_[i] = b;
    grid->addWidget(b, i / 3, i % 3);
    connect(b, &QPushButton::clicked, this,
            [this, i] { ApplyPreset(static_cast<TAlignPreset>(i)); });
  }
  auto* close = new QPushButton(tr("Close"), panel);
  Hint(close, tr("Close alignment presets"));
  grid->addWidget(close, 3, 0, 1, 3);
  connect(close, &QPushButton::clicked, panel, &QWidget::hide);
  panel->adjustSize();
  panel->setFixedSize(panel->sizeHint());
  // The dialog watches the panel's Hide event to re-enable the Presets button, however the panel
  // was hidden.
  panel->installEventFilter(this);
  panel->hide();
  return panel;
}

void TCanvasSize::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

bool TCanvasSize::eventFilter(QObject* watched, QEvent* e) {
  // The event is still passed to the base class.
  if (watched == presets_ && e->type() == QEvent::Hide) presetsButton_->setEnabled(true);
  return QDialog::eventFilter(watched, e);
}

int TCanvasSize::NewWidth() const {
  return newWidth_->value();
}
int TCanvasSize::NewHeight() const {
  return newHeight_->value();
}
int TCanvasSize::LeftBorder() const {
  return left_->value();
}
int TCanvasSize::TopBorder() const {
  return top_->value();
}

// A ticked box disables that axis's border fields and puts half the change, truncated, on the
// first side. When that value changes, Balance gives the rest to the second side. Growing the
// height from 100 to 121 gives top 10 and bottom 11; shrinking to 79 gives top -10 and bottom -11.
void TCanvasSize::ApplyCenter(bool vertical) {
  if (loading_) return;
  QCheckBox* box = vertical ? centerV_ : centerH_;
  QSpinBox* first = vertical ? top_ : left_;
  QSpinBox* second = vertical ? bottom_ : right_;
  bool on = box->isChecked();
  first->setEnabled(!on);
  second->setEnabled(!on);
  // Unticking only re-enables the fields; their values stay as they are.
  if (!on) return;
  int64_t change = vertical ? int64_t{newHeight_->value()} - currentHeight_
                            : int64_t{newWidth_->value()} - currentWidth_;
  first->setValue(Clamped(change / 2));  // truncated towards zero; the other side follows
}

void TCanvasSize::NewSizeChanged(bool vertical) {
  if (loading_) return;
  // When centring is on, the axis is re-split first. Either way, the second side then takes what
  // is left: with left 5, widening from 100 to 130 sets right to 25.
  if ((vertical ? centerV_ : centerH_)->isChecked()) ApplyCenter(vertical);
  int64_t change = vertical ? int64_t{newHeight_->value()} - currentHeight_
                            : int64_t{newWidth_->value()} - currentWidth_;
  QSpinBox* first = vertical ? top_ : left_;
  QSpinBox* second = vertical ? bottom_ : right_;
  second->setValue(Clamped(change - first->value()));
}

void TCanvasSize::Balance(QSpinBox* changed) {
  if (loading_) return;
  bool vertical = changed == top_ || changed == bottom_;
  // Any field other than top, bottom or left is taken to be right, whose opposite is left.
  QSpinBox* opposite = changed == top_      ? bottom_
                       : changed == bottom_ ? top_
                       : changed == left_   ? right_
                                            : left_;
  int64_t change = vertical ? int64_t{newHeight_->value()} - currentHeight_
                            : int64_t{newWidth_->value()} - currentWidth_;
  // With a width change of 30 and right typed as 40, left becomes -10, so the picture loses 10
  // pixels on the left.
  opposite->setValue(Clamped(change - changed->value()));
}

void TCanvasSize::ShowPresets() {
  // Always placed at the same spot in the dialog. The button stays disabled until the panel's Hide
  // event re-enables it.
  presets_->move(62, 186);
  presets_->raise();
  presets_->show();
  presetsButton_->setEnabled(false);
}

void TCanvasSize::ApplyPreset(TAlignPreset p) {
  const TPresetRule& rule = kPresets[p];
  // Setting the boxes calls ApplyCenter for any centred axis. Each zero then calls Balance, so the
  // opposite border takes the whole change: Top Left with the height grown by 20 sets bottom to
  // 20.
  centerV_->setChecked(rule.centerV);
  centerH_->setChecked(rule.centerH);
  if (rule.zeroTop) top_->setValue(0);
  if (rule.zeroBottom) bottom_->setValue(0);
  if (rule.zeroLeft) left_->setValue(0);
  if (rule.zeroRight) right_->setValue(0);
  presets_->hide();
}

void TCanvasSize::accept() {
  // Checked at 24 bits, the depth CanvasImage makes. If there is a problem, the dialog stays open
  // and no settings are saved.
  std::string problem = ImageSizeProblem(NewWidth(), NewHeight(), 24);
  if (!problem.empty()) {
    QMessageBox::warning(this, tr("Change Canvas Size"), QString::fromStdString(problem));
    return;
  }
  settings_->Save();
  QDialog::accept();
}

}  // namespace qv
