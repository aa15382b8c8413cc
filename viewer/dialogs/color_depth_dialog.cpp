/*
 * Builds the Change Color Depth dialog: four exclusive depth buttons, a palette group under each
 * of the first three, and reduction check boxes. Only the chosen depth's palette group is enabled,
 * and choosing a palette checks its depth, so the two agree. palettes_ records which depth and
 * palette each palette button stands for, and Choice reads the whole state back from the buttons.
 * accept refuses a choice for which ImageSizeProblem reports a problem.
 */
#include "viewer/dialogs/color_depth_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// A null hint leaves the widget with neither tip. Otherwise the text is translated and used as
// both the tool tip and the status tip.
void Hint(QWidget* w, const char* text) {
  if (!text) return;
  w->setToolTip(QObject::tr(text));
  w->setStatusTip(QObject::tr(text));
}

struct TPaletteOption {
  const char* caption;
  TPaletteIdent palette;
  const char* hint;
};

// Only indexes 0 to 2 are valid, one list per depth below true colour. Each list ends with
// "Optimized" (pNone), the palette for which Choice also reports a colour count. The doubled "&"
// shows a single ampersand instead of marking an access key.
const std::vector<TPaletteOption>& Options(int bitCountNum) {
  static const std::vector<TPaletteOption> options[3] = {
      {{"Black && White", pBlackWhite, "Use only black and white"}, {"Optimized", pNone, nullptr}},
      {{"Grayscale 4", pGray4, "Use a 4-color grayscale"},
       {"Grayscale 4 (system)", pSysGray4, "Use a 4-color grayscale"},
       {"Grayscale 16", pGray16, "Use a 16-color grayscale"},
       {"System 16", pSys16, "Use the 16-system-default colors"},
       {"Optimized", pNone, nullptr}},
      {{"Grayscale 236", pGray236, "Use a 236-color grayscale"},
       {"Grayscale 256", pGray256, "Use a 256-color grayscale"},
       {"Special 125", pSpecial125, "Use a 4-color grayscale"},
       {"Web-safe (216 colors)", pSpecial216, "Use web-safe colors"},
       {"Special 252", pSpecial252, nullptr},
       {"Optimized", pNone, nullptr}},
  };
  return options[bitCountNum];
}

QString DepthText(int bitCountNum) {
  switch (bitCountNum) {
    case 0:
      return QObject::tr("Current Color Depth: 2 colors");
    case 1:
      return QObject::tr("Current Color Depth: 16 colors");
    case 2:
      return QObject::tr("Current Color Depth: 256 colors");
    default:
      return QObject::tr("Current Color Depth: True Color");
  }
}

}  // namespace

TColors::TColors(int currentBitCountNum, int width, int height, QWidget* parent)
    : QDialog(parent), width_(width), height_(height) {
  setObjectName(QStringLiteral("Colors"));
  setWindowTitle(tr("Change Color Depth"));
  Build();
  config_->setText(DepthText(currentBitCountNum));
  // True colour is the starting choice whatever the current depth, so all three palette groups
  // start disabled.
  depth_[3]->setChecked(true);
  ChooseDepth(3);
}

void TColors::Build() {
  auto* top = new QVBoxLayout(this);
  config_ = new QLabel(this);
  config_->setObjectName(QStringLiteral("Config1"));
  top->addWidget(config_);

  auto* options = new QGroupBox(tr("Color Options:"), this);
  auto* grid = new QGridLayout(options);
  const char* names[4] = {"BC1RB", "BC4RB", "BC8RB", "BC24RB"};
  const char* captions[4] = {"2 Colors (1 bpp)", "16 Colors (4 bpp)", "256 Colors (8 bpp)",
                             "True Color (24 bpp)"};
  const char* hints[4] = {"Use 2 colors", "Use 16 colors", "Use 256 colors",
                          "Use all possible colors"};
  auto* depthGroup = new QButtonGroup(this);
  for (int n = 0; n < 4; ++n) {
    depth_[n] = new QRadioButton(tr(captions[n]), options);
    depth_[n]->setObjectName(QLatin1String(names[n]));
    Hint(depth_[n], hints[n]);
    depthGroup->addButton(depth_[n], n);
    // Toggled, not clicked: the choice may come from the keyboard or an assistive tool.
    connect(depth_[n], &QRadioButton::toggled, this, [this, n](bool on) {
      if (on) ChooseDepth(n);
    });
  }
  // Only the first three depths get a column with a palette group below. True colour sits alone on
  // the third row, across all three columns.
  for (int n = 0; n < 3; ++n) {
    grid->addWidget(depth_[n], 0, n);
    sub_[n] = BuildSubGroup(n);
    grid->addWidget(sub_[n], 1, n, Qt::AlignTop);
  }
  grid->addWidget(depth_[3], 2, 0, 1, 3);
  top->addWidget(options);

  auto* reduction = new QGroupBox(tr("Reduction Options:"), this);
  auto* rl = new QHBoxLayout(reduction);
  rgbWeighting_ = new QCheckBox(tr("RGB weighting"), reduction);
  rgbWeighting_->setChecked(true);
  dithering_ = new QCheckBox(tr("Dithering"), reduction);
  dithering_->setChecked(true);
  rl->addWidget(rgbWeighting_);
  rl->addWidget(dithering_);
  rl->addStretch(1);
  top->addWidget(reduction);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  Hint(ok, "Change Color Depth");
  ok->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TColors::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TColors::reject);
  top->addWidget(buttons);
  resize(400, 308);
}

QGroupBox* TColors::BuildSubGroup(int n) {
  auto* box = new QGroupBox(this);
  // The group has no title, so its accessible name comes from its depth button's caption, with "&"
  // removed so an access-key marker is not read out.
  box->setAccessibleName(depth_[n]->text().remove('&'));
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const TPaletteOption& o : Options(n)) {
    auto* b = new QRadioButton(tr(o.caption), box);
    Hint(b, o.hint);
    group->addButton(b);
    layout->addWidget(b);
    palettes_.push_back({n, o.palette, b});
    // The default is checked before the handler below is connected, so building the groups checks
    // no depth button.
    if (o.palette == pNone) b->setChecked(true);  // "Optimized" is each depth's default
    // Choosing a palette chooses its depth.
    connect(b, &QRadioButton::toggled, this, [this, n](bool on) {
      if (on) depth_[n]->setChecked(true);
    });
  }
  if (n == 1 || n == 2) {
    auto* spin = new QSpinBox(box);
    spin->setObjectName(QLatin1String(n == 1 ? "BC4Spin" : "BC8Spin"));
    // Both spin boxes start at 2. The 16-colour one allows 2 to 16; the 256-colour one allows 2 to
    // 256 until the system-colour box lowers its limit.
    spin->setRange(2, n == 1 ? 16 : 256);
    spin->setValue(2);
    auto* label = new QLabel(n == 1 ? tr("Colors (2...16)") : tr("Colors (2...256)"), box);
    spin->setAccessibleName(tr("Colors"));
    auto* row = new QHBoxLayout;
    row->addWidget(spin);
    row->addWidget(label, 1);
    layout->addLayout(row);
    (n == 1 ? colors4_ : colors8_) = spin;
    if (n == 2) colors8Label_ = label;
  }
  if (n == 2) {
    systemColors_ = new QCheckBox(tr("Include 16 System Colors"), box);
    Hint(systemColors_, "Include the 16-system-default colors");
    systemColors_->setChecked(true);
    connect(systemColors_, &QCheckBox::toggled, this, [this] { SystemColorsClicked(); });
    layout->addWidget(systemColors_);
  }
  layout->addStretch(1);
  return box;
}

void TColors::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

QRadioButton* TColors::PaletteButton(int bitCountNum, TPaletteIdent palette) const {
  for (const TPaletteButton& p : palettes_)
    if (p.bitCountNum == bitCountNum && p.palette == palette) return p.button;
  return nullptr;
}

void TColors::ChooseDepth(int n) {
  // Only the chosen depth's group is enabled; for n = 3, true colour, all three are disabled.
  for (int i = 0; i < 3; ++i) sub_[i]->setEnabled(i == n);
}

void TColors::SystemColorsClicked() {
  // Ticking or unticking the system colours always switches to 256 colours with the optimised
  // palette, the only case in which the box counts. The button exists because Options(2) ends with
  // "Optimized".
  PaletteButton(2, pNone)->setChecked(true);
  depth_[2]->setChecked(true);
  ChooseDepth(2);
  // With the system colours 16 places are taken; the count gives the image's own colours.
  bool with = systemColors_->isChecked();
  // setMaximum pulls a larger value down, so 250 becomes 240 when the box is ticked.
  colors8_->setMaximum(with ? 240 : 256);
  colors8Label_->setText(with ? tr("Colors (2...240)") : tr("Colors (2...256)"));
}

TColorDepthChoice TColors::Choice() const {
  TColorDepthChoice c;
  for (int n = 0; n < 4; ++n)
    if (depth_[n]->isChecked()) c.bitCountNum = n;
  c.dither = dithering_->isChecked();
  c.rgbWeighting = rgbWeighting_->isChecked();
  if (c.bitCountNum == 3) return c;
  for (const TPaletteButton& p : palettes_)
    if (p.bitCountNum == c.bitCountNum && p.button->isChecked()) c.palette = p.palette;
  if (c.palette == pNone) {
    // A colour count is given only with the optimised palette: 2 at the 2-colour depth, otherwise
    // the chosen depth's spin box. System colours count only at 256 colours.
    c.colors = c.bitCountNum == 0 ? 2 : c.bitCountNum == 1 ? colors4_->value() : colors8_->value();
    c.systemColors = c.bitCountNum == 2 && systemColors_->isChecked();
  }
  return c;
}

void TColors::accept() {
  std::string problem = ImageSizeProblem(width_, height_, BitCountOf(Choice().bitCountNum));
  // The check applies only when both sides are positive; with a zero or negative side the choice
  // passes whatever ImageSizeProblem says. A warning keeps the dialog open so that another depth
  // can be chosen.
  if (!problem.empty() && width_ > 0 && height_ > 0) {
    QMessageBox::warning(this, tr("Change Color Depth"), QString::fromStdString(problem));
    return;
  }
  QDialog::accept();
}

}  // namespace qv
