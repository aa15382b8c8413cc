// The global hot key of screen capture: a key grab on the X11 root window, so the
// combination reaches us whichever program has the focus. Elsewhere it is unavailable.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>

namespace qv {

class TGlobalHotKey : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit TGlobalHotKey(QObject* parent = nullptr);
  ~TGlobalHotKey() override;

  // The session supports global keys (an X11 session).
  static bool Available();

  // Grabs the first key of the sequence with its modifiers (the preference "HotKey",
  // Shift+F10 by default). False with a message when the session has no global keys,
  // the key has no X11 counterpart or another program holds the combination.
  bool Arm(const QKeySequence& keys, QString* error = nullptr);
  void Disarm();
  bool Armed() const { return keycode_ != 0; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 signals:
  void Activated();

 private:
  uint8_t keycode_ = 0;
  uint16_t modifiers_ = 0;
};

// The X11 keysym of a Qt key; 0 for keys without one here.
uint32_t KeySymOfQtKey(int key);

}  // namespace qv
