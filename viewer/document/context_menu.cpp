/*
 * Builds the picture's right-button menu from a fixed table of command ids looked up in the
 * frame's TCommands. Entries whose command is not bound are left out, and separators are added
 * only between items that are shown. Each menu item is a separate QAction that copies the enabled
 * state and status tip of its main-menu twin and triggers that twin when chosen.
 * RegisterContextMenu installs a callback with the drawing tools that builds a fresh menu for each
 * right-click and frees it when it closes.
 */
#include "viewer/document/context_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "viewer/commands/commands.h"
#include "viewer/document/drawing_tools.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

// One menu line. Entries with the same `menu` text share one submenu, which is placed where its
// first shown entry falls.
struct TEntry {
  const char* menu;  // submenu caption, or null
  const char* caption;
  const char* id;  // null: separator
};

// Table order is menu order. The all-null rows are separator positions, which are dropped when
// nothing is shown before them.
const TEntry kEntries[] = {
    {nullptr, "Copy", "Copy"},
    {"&Paste", "As New Image", "PasteNew"},
    {"&Paste", "Into Selection", "PasteInto"},
    {nullptr, nullptr, nullptr},
    {"Set as the Desktop Wallpaper...", "Tile", "WallpaperTile"},
    {"Set as the Desktop Wallpaper...", "Center", "WallpaperCenter"},
    {nullptr, nullptr, nullptr},
    {nullptr, "Close Windows...", "CloseWindows"},
};

}  // namespace

QMenu* BuildPictureMenu(TFrameForm& frame, QWidget* parent) {
  TCommands& commands = frame.Commands();
  // States are refreshed first, so the enabled flags copied below match the commands right now.
  commands.UpdateStates();
  auto* menu = new QMenu(parent);
  menu->setAccessibleName(QMenu::tr("Image menu"));
  QHash<QString, QMenu*> submenus;
  for (const TEntry& e : kEntries) {
    if (!e.id) {
      // A separator is added only after a real item, never first and never twice in a row. For
      // example, with Copy and both Paste commands unbound, the first separator is skipped.
      if (!menu->isEmpty() && !menu->actions().last()->isSeparator()) menu->addSeparator();
      continue;
    }
    if (!commands.Bound(e.id)) continue;
    QMenu* target = menu;
    if (e.menu) {
      QString name = QString::fromUtf8(e.menu);
      target = submenus.value(name);
      // A submenu is created when its first bound entry appears, so a submenu whose entries are
      // all unbound never exists.
      if (!target) submenus.insert(name, target = menu->addMenu(name));
    }
    QAction* twin = commands.Action(e.id);
    QAction* a = target->addAction(QString::fromUtf8(e.caption));
    a->setEnabled(twin->isEnabled());
    a->setStatusTip(twin->statusTip());
    QPointer<QAction> source(twin);
    // The connection's context object is the twin, so the link goes when the twin is destroyed.
    // The QPointer also guards the trigger call.
    QObject::connect(a, &QAction::triggered, twin, [source] {
      if (source) source->trigger();
    });
  }
  // A separator can still end the menu, for example when Close Windows is unbound, so it is
  // removed.
  if (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
    menu->removeAction(menu->actions().last());
  return menu;
}

void RegisterContextMenu(TFrameForm& frame) {
  // If the frame is gone by the time of a right-click, no menu is shown.
  QPointer<TFrameForm> owner(&frame);
  SetPictureMenu([owner](TEditForm& d, QPoint at) {
    if (!owner) return;
    QMenu* menu = BuildPictureMenu(*owner, &d);
    // The popup does not block and the menu has a parent, so it frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  });
}

}  // namespace qv
