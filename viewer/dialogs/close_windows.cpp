/*
 * Restores and keeps the Close Windows dialog's size and position through a settings key, and lays
 * out its check list beside OK, Cancel and three selection buttons. The constructor places the
 * dialog through CloseWindowsPlacement, which checks the kept rectangle against the screens
 * present now. done writes the current geometry back however the dialog ends.
 */
#include "viewer/dialogs/close_windows.h"

#include <algorithm>

#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "viewer/dialogs/check_list.h"

namespace qv {

const char* const kCloseWindowsKey = "SOFTWARE\\Brannock\\Text Editor";

namespace {

constexpr int kMinimumSide = 300;

// A value counts whether it was stored as an integer or as text. Text is trimmed and must parse
// wholly as an integer, so " 420 " gives 420 and "42px" gives nothing.
std::optional<int> ReadNumber(const SettingsKey& key, const char* name) {
  QString n = QString::fromLatin1(name);
  if (auto i = key.ReadInteger(n)) return *i;
  if (auto s = key.ReadString(n)) {
    bool ok = false;
    int v = s->trimmed().toInt(&ok);
    if (ok) return v;
  }
  return std::nullopt;
}

// Enough of the window to grab its title bar must be on one screen.
bool Reachable(const QRect& r, const QList<QRect>& screens) {
  // Only a 30-pixel strip along the window's top is tested. A 300-pixel-wide window at x -250, on
  // a screen starting at 0, shows only 50 pixels of it, under the 100 needed, so it is not
  // reachable.
  QRect titleBar(r.left(), r.top(), r.width(), 30);
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) {
    QRect seen = s.intersected(titleBar);
    return seen.width() >= 100 && seen.height() >= 20;
  });
}

}  // namespace

QRect CloseWindowsPlacement(const SettingsStore& user, const QRect& area,
                            const QList<QRect>& screens) {
  int width = kMinimumSide, height = kMinimumSide;
  std::optional<int> top, left;
  if (auto key = user.OpenKey(QString::fromLatin1(kCloseWindowsKey), false)) {
    width = ReadNumber(*key, "MCWidth").value_or(width);
    height = ReadNumber(*key, "MCHeigth").value_or(height);
    top = ReadNumber(*key, "MCTop");
    left = ReadNumber(*key, "MCLeft");
  }
  // The upper bound is never below 300, so std::clamp always gets a valid range; on an area
  // narrower than that, the width is simply 300.
  width = std::clamp(width, kMinimumSide, std::max(kMinimumSide, area.width()));
  height = std::clamp(height, kMinimumSide, std::max(kMinimumSide, area.height()));
  // With a 1920 x 1080 area at the origin and a width of 400, the centred left edge is (1920 -
  // 400) / 2 = 760.
  QRect centred(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                width, height);
  // A kept position is used only when both coordinates were read and its title bar can be reached.
  // The kept size applies either way.
  if (!top || !left) return centred;
  QRect kept(*left, *top, width, height);
  return Reachable(kept, screens) ? kept : centred;
}

TMultiClose::TMultiClose(const SettingsStore& user, const QStringList& captions, QWidget* parent)
    : QDialog(parent), user_(user), list_(new TCheckList(this)) {
  setObjectName(QStringLiteral("MultiClose"));
  setWindowTitle(tr("Close Windows"));
  // A title and nothing else: the dialog ends only through its buttons or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  list_->SetItems(captions);
  list_->setAccessibleName(tr("Windows"));
  list_->setToolTip(tr("Check the windows you want to close"));

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setToolTip(tr("Close the checked windows"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  auto* all = new QPushButton(tr("Select All"), this);
  all->setToolTip(tr("Check all the windows"));
  auto* none = new QPushButton(tr("Select None"), this);
  none->setToolTip(tr("Uncheck all the windows"));
  auto* invert = new QPushButton(tr("Invert Selection"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(all, &QPushButton::clicked, list_, &TCheckList::SelectAll);
  connect(none, &QPushButton::clicked, list_, &TCheckList::SelectNone);
  connect(invert, &QPushButton::clicked, list_, &TCheckList::Invert);

  auto* grid = new QGridLayout(this);
  grid->addWidget(list_, 0, 0, 6, 1);
  grid->addWidget(ok, 0, 1);
  grid->addWidget(cancel, 1, 1);
  // Row 2 takes the spare height, so OK and Cancel stay at the top and the three selection buttons
  // at the bottom, beside the list that spans all six rows.
  grid->setRowStretch(2, 1);
  grid->addWidget(all, 3, 1);
  grid->addWidget(none, 4, 1);
  grid->addWidget(invert, 5, 1);
  grid->setColumnStretch(0, 1);
  setMinimumSize(kMinimumSide, kMinimumSide);

  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  QList<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
  // Without any screen, the area is taken as 1024 x 768 at the origin.
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect placed = CloseWindowsPlacement(user_, area, screens);
  resize(placed.size());
  move(placed.topLeft());
}

QList<int> TMultiClose::CheckedIndexes() const {
  return list_->CheckedIndexes();
}

void TMultiClose::done(int result) {
  // Saving here covers OK, Cancel and Escape alike, since each of them ends through done.
  SavePlacement();
  QDialog::done(result);
}

void TMultiClose::SavePlacement() const {
  auto key = user_.OpenKey(QString::fromLatin1(kCloseWindowsKey), true);
  if (!key) return;
  key->WriteString(QStringLiteral("MCWidth"), QString::number(width()));
  key->WriteString(QStringLiteral("MCHeigth"), QString::number(height()));
  key->WriteString(QStringLiteral("MCTop"), QString::number(y()));
  key->WriteString(QStringLiteral("MCLeft"), QString::number(x()));
}

}  // namespace qv
