// The viewer's actions: one QAction per command of the command table, a handler bound to
// it, and a rule for when it is enabled. Commands without a handler are left out of the
// menus. Document commands act on the document given by the active-document source, so a
// command started from a dialog of one document never lands on another.
#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QAction;

namespace qv {

class TEditForm;

class TCommands : public QObject {
  Q_OBJECT

 public:
  explicit TCommands(QObject* parent = nullptr);

  // The window whose shortcuts the actions serve, and the active document source.
  void SetActiveDocumentSource(std::function<TEditForm*()> source) { active_ = std::move(source); }
  TEditForm* ActiveDocument() const { return active_ ? active_() : nullptr; }

  QAction* Action(const char* id) const;
  bool Bound(const char* id) const { return bound_.contains(QString::fromLatin1(id)); }

  // A command of the frame: runs whether or not a document is active.
  void Bind(const char* id, std::function<void()> run, std::function<bool()> enabled = {});
  // A command on the active document: disabled without one.
  void BindDocument(const char* id, std::function<void(TEditForm&)> run,
                    std::function<bool(TEditForm&)> enabled = {});

  // Re-evaluates every enabled rule (menus opening, active window or image changed).
  void UpdateStates();
  // Shows the frame's or the document's captions.
  void UseDocumentCaptions(bool document);

 private:
  QAction* Make(const char* id);

  std::function<TEditForm*()> active_;
  QHash<QString, QAction*> actions_;
  QHash<QString, std::function<bool()>> enabled_;
  QHash<QString, bool> bound_;
};

}  // namespace qv
