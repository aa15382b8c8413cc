/*
 * Runs the tip-of-the-day dialog and keeps its counter and checkbox in the user settings. Load
 * reads both values under the viewer's root key, the constructor advances once and shows that tip,
 * NextTip advances again, and done writes both values back. ReadNumber accepts a value stored
 * either as an integer or as text. The counter wraps from the last tip to the first and is held to
 * 1 .. kTipCount both when read and when written.
 */
#include "viewer/dialogs/tip_of_day.h"

#include <algorithm>
#include <cstdint>

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "viewer/app/preferences.h"

namespace qv {

namespace {

// Tries the integer form first, then text parsed as a whole number, so " 42 " gives 42 and "abc"
// or an absent value gives nothing.
std::optional<int> ReadNumber(const SettingsKey& key, const QString& name) {
  if (auto i = key.ReadInteger(name)) return *i;
  if (auto s = key.ReadString(name)) {
    bool ok = false;
    long long v = s->trimmed().toLongLong(&ok);
    // Parsing into long long and clamping keeps oversized text inside int: "99999999999" becomes
    // INT32_MAX, which Load then clamps to kTipCount.
    if (ok) return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  }
  return std::nullopt;
}

}  // namespace

TTipState TTipState::Load(const SettingsStore& user) {
  TTipState state;
  // The key is opened without creating it, so merely showing the dialog on a fresh profile writes
  // nothing until done.
  auto key = user.OpenKey(QString::fromLatin1(kViewerRootKey), false);
  if (!key) return state;
  auto show = ReadNumber(*key, QStringLiteral("ShowTips"));
  auto last = ReadNumber(*key, QStringLiteral("LastTip"));
  // Both values must be present; if either is missing, the defaults stand, so a lone ShowTips=0 is
  // ignored and the box comes up ticked.
  if (!show || !last) return state;
  state.showTips = *show != 0;
  // A stored 0 becomes 1 and a stored 40 becomes 27; the constructor's Advance then shows 2 and 1
  // respectively.
  state.current = std::clamp(*last, 1, kTipCount);
  return state;
}

void TTipState::Save(const SettingsStore& user) const {
  // This time the key is created if absent, so the first close writes both values.
  auto key = user.OpenKey(QString::fromLatin1(kViewerRootKey), true);
  if (!key) return;
  key->WriteInteger(QStringLiteral("LastTip"), std::clamp(current, 1, kTipCount));
  key->WriteInteger(QStringLiteral("ShowTips"), showTips ? 1 : 0);
}

void TTipState::Advance() {
  // The negative guard covers a counter set directly rather than by Load; 27 wraps to 0 and the
  // increment gives 1, never 0.
  if (current >= kTipCount || current < 0) current = 0;
  ++current;
}

QString TipCounterText(int n) {
  return QStringLiteral("Tip %1 of %2").arg(n).arg(kTipCount);
}

TTipOfDay::TTipOfDay(const SettingsStore& user, QWidget* parent)
    : QDialog(parent), user_(user), state_(TTipState::Load(user)) {
  setObjectName(QStringLiteral("TipOfDay"));
  setWindowTitle(tr("Tip of the Day"));

  // The tip sits on a panel in the colours of the desktop's tool tips.
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  QPalette colours = panel->palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
  panel->setPalette(colours);
  auto* icon = new QLabel(panel);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* heading = new QLabel(tr("Did you know..."), panel);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSize(12);
  heading->setFont(bold);
  text_ = new QLabel(panel);
  text_->setObjectName(QStringLiteral("TipText"));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Keeps the panel from collapsing around a short tip, so the dialog keeps its size from tip to
  // tip.
  text_->setMinimumSize(273, 121);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  counter_ = new QLabel(panel);
  counter_->setObjectName(QStringLiteral("TipCounter"));
  auto* panelText = new QVBoxLayout;
  panelText->addWidget(heading);
  panelText->addWidget(text_, 1);
  panelText->addWidget(counter_);
  auto* panelRow = new QHBoxLayout(panel);
  panelRow->addWidget(icon);
  panelRow->addLayout(panelText, 1);

  showTips_ = new QCheckBox(tr("Show Tips on Startup"), this);
  showTips_->setChecked(state_.showTips);
  auto* ok = new QPushButton(tr("OK"), this);
  auto* next = new QPushButton(tr("Next Tip"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(next, &QPushButton::clicked, this, &TTipOfDay::NextTip);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(showTips_);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(next);

  auto* column = new QVBoxLayout(this);
  column->addWidget(panel, 1);
  column->addLayout(buttons);
  // Starts at 334 by 261 but grows to the layout's size hint when fonts or style make the content
  // larger.
  resize(QSize(334, 261).expandedTo(sizeHint()));

  // Advancing before the first ShowTip is what shows the tip after the one saved last, so a saved
  // 5 opens on tip 6.
  state_.Advance();
  ShowTip();
}

bool TTipOfDay::ShowOnStartup() const {
  return showTips_->isChecked();
}

QString TTipOfDay::TipText() const {
  return text_->text();
}

QString TTipOfDay::CounterText() const {
  return counter_->text();
}

void TTipOfDay::NextTip() {
  state_.Advance();
  ShowTip();
}

void TTipOfDay::ShowTip() {
  // The counter is 1-based and the list 0-based; value() gives an empty string rather than failing
  // if the two disagree.
  text_->setText(TipTexts().value(state_.current - 1));
  counter_->setText(TipCounterText(state_.current));
  // Copies the shown text into the accessible names so screen readers announce the current tip and
  // counter.
  text_->setAccessibleName(text_->text());
  counter_->setAccessibleName(counter_->text());
}

void TTipOfDay::done(int result) {
  // The box is read here rather than on each click, so its state is only kept when the dialog
  // closes.
  state_.showTips = showTips_->isChecked();
  state_.Save(user_);
  QDialog::done(result);
}

void TTipOfDay::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs after the base showEvent so width() and height() are final; the dialog centres on the
  // parent's screen, or the primary screen without a parent, and stays put if neither exists.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace qv
