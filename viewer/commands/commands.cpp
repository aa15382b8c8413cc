/*
 * Builds one disabled QAction per command-table entry at construction and keys it by its id, then
 * lets handlers be attached later. Bind connects the action's triggered signal to a handler and
 * records an enable rule. UpdateStates re-runs only the recorded rules, so an action nobody binds
 * stays disabled. BindDocument wraps a document handler so the active document is looked up each
 * time the command runs.
 */
#include "viewer/commands/commands.h"

#include <QAction>
#include <QKeySequence>

#include "viewer/commands/command_table.h"

namespace qv {

TCommands::TCommands(QObject* parent) : QObject(parent) {
  for (const TCommandSpec& s : CommandSpecs()) Make(s.id);
}

QAction* TCommands::Make(const char* id) {
  // Make is only called from the constructor with ids taken from CommandSpecs, so the lookup finds
  // that same entry.
  const TCommandSpec* spec = FindCommandSpec(id);
  auto* a = new QAction(QString::fromUtf8(spec->caption), this);
  a->setObjectName(QString::fromLatin1(id));
  if (spec->shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(spec->shortcut)));
  // Window-wide: the frame owns every action, so a key works whichever child has focus.
  a->setShortcutContext(Qt::WindowShortcut);
  if (spec->hint) {
    a->setStatusTip(QString::fromUtf8(spec->hint));
    a->setToolTip(QString::fromUtf8(spec->hint));
  }
  a->setCheckable(spec->checkable);
  // Starts disabled; only Bind turns it on, through the enable rule.
  a->setEnabled(false);
  actions_.insert(a->objectName(), a);
  return a;
}

QAction* TCommands::Action(const char* id) const {
  return actions_.value(QString::fromLatin1(id), nullptr);
}

void TCommands::Bind(const char* id, std::function<void()> run, std::function<bool()> enabled) {
  QAction* a = Action(id);
  Q_ASSERT(a);
  connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  // A missing rule becomes one that is always true.
  enabled_.insert(a->objectName(), enabled ? std::move(enabled) : [] { return true; });
  bound_.insert(a->objectName(), true);
  // Applied at once, so the state is right before the next UpdateStates.
  a->setEnabled(enabled_.value(a->objectName())());
}

void TCommands::BindDocument(const char* id, std::function<void(TEditForm&)> run,
                             std::function<bool(TEditForm&)> enabled) {
  Bind(
      id,
      [this, run = std::move(run)] {
        // The document is resolved when the command fires; with none active the handler is
        // skipped.
        if (TEditForm* d = ActiveDocument()) run(*d);
      },
      [this, enabled = std::move(enabled)] {
        TEditForm* d = ActiveDocument();
        return d && (!enabled || enabled(*d));
      });
}

void TCommands::UpdateStates() {
  for (auto it = enabled_.begin(); it != enabled_.end(); ++it)
    actions_.value(it.key())->setEnabled(it.value()());
}

void TCommands::UseDocumentCaptions(bool document) {
  for (const TCommandSpec& s : CommandSpecs()) {
    // Commands without a separate document caption keep their one text.
    if (!s.docCaption) continue;
    Action(s.id)->setText(QString::fromUtf8(document ? s.docCaption : s.caption));
  }
}

}  // namespace qv
