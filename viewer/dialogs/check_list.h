// The dialogs' check list: a scrolling column of check boxes. Each entry is a real check
// box, so a person ticks it with the pointer or the keys and assistive tools through its
// Toggle action; every change, however it came, is reported by Toggled.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QStringList>

class QCheckBox;
class QVBoxLayout;

namespace qv {

class TCheckList : public QScrollArea {
  Q_OBJECT

 public:
  explicit TCheckList(QWidget* parent = nullptr);

  // Replaces the entries; all start unchecked. Captions are shown as given ("&" included),
  // shortened in the middle where the list is too narrow (the full text stays the box's
  // accessible name and tool tip).
  void SetItems(const QStringList& captions);
  int Count() const { return boxes_.size(); }
  QString Caption(int index) const;
  QCheckBox* Box(int index) const { return boxes_.value(index, nullptr); }

  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  QList<bool> States() const;
  QList<int> CheckedIndexes() const;

  void SelectAll();
  void SelectNone();
  void Invert();

 signals:
  void Toggled(int index, bool checked);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FitCaptions();

  QWidget* body_;
  QVBoxLayout* column_;
  QList<QCheckBox*> boxes_;
  QStringList captions_;
};

}  // namespace qv
