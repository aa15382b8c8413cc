// TTipOfDay: "Tip of the Day". The tip number and the "Show Tips on Startup" box are kept
// under "SOFTWARE\QvViewer" as "LastTip" and "ShowTips"; each new dialog shows the tip after
// the one shown last, and the number is written back when the dialog closes.
#pragma once

#include <QDialog>
#include <QStringList>

#include "platform/settings_store.h"

class QCheckBox;
class QLabel;

namespace qv {

constexpr int kTipCount = 27;

const QStringList& TipTexts();

// The tip counter as it is kept. A stored number is untrusted: it is held to 1 .. 27.
struct TTipState {
  int current = 0;  // 0 before the first tip
  bool showTips = true;

  // Without either value, the box is ticked and the count starts from 0.
  static TTipState Load(const SettingsStore& user);
  void Save(const SettingsStore& user) const;
  // The next tip: after the last comes the first.
  void Advance();
};

// "Tip n of 27".
QString TipCounterText(int n);

class TTipOfDay : public QDialog {
  Q_OBJECT

 public:
  // Reads the kept state and moves on to the next tip.
  explicit TTipOfDay(const SettingsStore& user, QWidget* parent = nullptr);

  int Current() const { return state_.current; }
  bool ShowOnStartup() const;
  QString TipText() const;
  QString CounterText() const;

  void NextTip();
  // Writes the state on every way out (OK, Escape, the window's close button).
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ShowTip();

  SettingsStore user_;
  TTipState state_;
  QLabel* text_;
  QLabel* counter_;
  QCheckBox* showTips_;
};

}  // namespace qv
