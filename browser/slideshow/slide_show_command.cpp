/*
 * Opens the slide show as a modal dialog and adds two actions to the browser window. "Slide
 * Show..." goes right after the full-screen action in the View menu. "Print Thumbnails..." goes
 * into whichever top-level menu holds the preferences action, above it or above the separator just
 * over it. The slide show action carries its own copy of the settings store; the print action
 * collects the grid's paths each time it fires.
 */
#include "browser/slideshow/slide_show_command.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "browser/print/print_progress.h"
#include "browser/slideshow/slide_show_form.h"
#include "browser/window/browser_window.h"

namespace qv {

void RunSlideShow(QWidget* parent, const SettingsStore& user, const QString& startFolder) {
  // exec blocks until the form is closed; the form lives on the stack, so it is destroyed as soon
  // as exec returns.
  TFormSlideShow form(user, startFolder, parent);
  form.exec();
}

namespace {

// Only menus hanging directly off the menu bar are searched; null means the action is in none of
// them.
QMenu* MenuHolding(QMainWindow& window, QAction* action) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->menu()->actions().contains(action)) return top->menu();
  return nullptr;
}

// The action after `anchor` in its menu, or null at the end.
QAction* After(QMenu& menu, QAction* anchor) {
  const QList<QAction*> actions = menu.actions();
  const qsizetype i = actions.indexOf(anchor);
  // Also null when anchor is not in the menu (indexOf gives -1); insertAction with a null anchor
  // appends, so the slide show then lands at the bottom of the View menu.
  return i >= 0 && i + 1 < actions.size() ? actions[i + 1] : nullptr;
}

}  // namespace

void InstallSlideShowCommands(TQvBrowser& browser, const SettingsStore& user) {
  const TBrowserActions& a = browser.Actions();

  auto* slideShow = new QAction(QStringLiteral("Slide Show..."), &browser);
  slideShow->setObjectName(QStringLiteral("SlideShow1"));
  slideShow->setStatusTip(QStringLiteral("Play the pictures of a folder as a slide show"));
  if (a.viewMenu) a.viewMenu->insertAction(After(*a.viewMenu, a.fullScreen), slideShow);
  // A copy, so the lambda holds its own store instead of a reference to the caller's.
  const SettingsStore store = user;
  QObject::connect(slideShow, &QAction::triggered, &browser,
                   [&browser, store] { RunSlideShow(&browser, store, browser.CurrentFolder()); });

  auto* print = new QAction(QStringLiteral("Print Thumbnails..."), &browser);
  print->setObjectName(QStringLiteral("PrintThumbnails1"));
  print->setStatusTip(QStringLiteral("Print the thumbnails of the folder"));
  if (QMenu* file = MenuHolding(browser, a.preferences)) {
    // Beside the other commands on the folder, before the preferences.
    QAction* before = a.preferences;
    const QList<QAction*> items = file->actions();
    const qsizetype i = items.indexOf(a.preferences);
    // With a separator just above preferences, the print action goes above that separator, leaving
    // preferences in its own group; at index 0 there is nothing above to check.
    if (i > 0 && items[i - 1]->isSeparator()) before = items[i - 1];
    file->insertAction(before, print);
  }
  QObject::connect(print, &QAction::triggered, &browser, [&browser] {
    QStringList files;
    // Rows are read when the action fires, so the list matches the grid as it is at that moment.
    for (int row : browser.Model().ThumbnailRows()) files << browser.Model().PathAt(row);
    PrintThumbnailsWithProgress(&browser, files, browser.CurrentFolder());
  });
}

}  // namespace qv
