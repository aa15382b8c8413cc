/*
 * Keeps a column of check boxes inside a scroll area, with the full captions held in captions_
 * beside boxes_ so that FitCaptions can shorten the shown text again whenever the width changes.
 * SetItems rebuilds both lists together, so an index names the same entry in each.
 */
#include "viewer/dialogs/check_list.h"

#include <algorithm>

#include <QCheckBox>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

TCheckList::TCheckList(QWidget* parent)
    : QScrollArea(parent), body_(new QWidget), column_(new QVBoxLayout(body_)) {
  column_->setContentsMargins(4, 4, 4, 4);
  column_->setSpacing(2);
  // The stretch stays last, and SetItems inserts each box at its own index ahead of it, so the
  // boxes pack at the top however tall the view is.
  column_->addStretch(1);
  setWidget(body_);
  // The body follows the viewport's width, which is why the horizontal bar is off and long
  // captions are shortened rather than scrolled.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setBackgroundRole(QPalette::Base);
  body_->setBackgroundRole(QPalette::Base);
  body_->setAutoFillBackground(true);
  // A few rows show at least; longer lists scroll.
  setMinimumHeight(9 * fontMetrics().height());
}

void TCheckList::SetItems(const QStringList& captions) {
  qDeleteAll(boxes_);
  boxes_.clear();
  captions_ = captions;
  for (int i = 0; i < captions.size(); ++i) {
    auto* box = new QCheckBox(body_);
    box->setAccessibleName(captions[i]);
    box->setToolTip(captions[i]);
    column_->insertWidget(i, box);
    boxes_ << box;
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) { emit Toggled(i, on); });
  }
  FitCaptions();
}

void TCheckList::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  FitCaptions();
}

void TCheckList::FitCaptions() {
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  QMargins m = column_->contentsMargins();
  // The width left for text is the viewport less the margins, the indicator with its spacing and 4
  // more pixels: with a 300-pixel viewport, the 4 + 4 margins and an indicator of 20, that gives
  // 264. It never goes below 40.
  int room = viewport()->width() - m.left() - m.right() - indicator - 4;
  for (int i = 0; i < boxes_.size(); ++i) {
    QString shown =
        boxes_[i]->fontMetrics().elidedText(captions_[i], Qt::ElideMiddle, std::max(room, 40));
    // Doubled so a "&" in a file name shows as itself, not as an access key.
    boxes_[i]->setText(shown.replace('&', QStringLiteral("&&")));
  }
}

QString TCheckList::Caption(int index) const {
  return captions_.value(index);
}

bool TCheckList::Checked(int index) const {
  QCheckBox* box = Box(index);
  return box && box->isChecked();
}

void TCheckList::SetChecked(int index, bool checked) {
  if (QCheckBox* box = Box(index)) box->setChecked(checked);
}

QList<bool> TCheckList::States() const {
  QList<bool> out;
  for (QCheckBox* box : boxes_) out << box->isChecked();
  return out;
}

QList<int> TCheckList::CheckedIndexes() const {
  QList<int> out;
  for (int i = 0; i < boxes_.size(); ++i)
    if (boxes_[i]->isChecked()) out << i;
  return out;
}

void TCheckList::SelectAll() {
  for (QCheckBox* box : boxes_) box->setChecked(true);
}

void TCheckList::SelectNone() {
  for (QCheckBox* box : boxes_) box->setChecked(false);
}

void TCheckList::Invert() {
  for (QCheckBox* box : boxes_) box->setChecked(!box->isChecked());
}

}  // namespace qv
