// The frame's tool bars, status line and menu bar. The menu bar is rebuilt from the frame's
// layout while no document is active and from the document's layout otherwise; both place
// the same actions, so every shortcut stays bound once.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "viewer/commands/command_table.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/color_swatches.h"
#include "viewer/frame/frame_form.h"
#include "viewer/frame/window_list.h"

namespace qv {

namespace {

// The object name lets saveState and restoreState find the bar again between runs.
QToolBar* MakeToolBar(QMainWindow* w, const QString& title, const QString& name) {
  auto* tb = new QToolBar(title, w);
  tb->setObjectName(name);
  tb->setAccessibleName(title);
  return tb;
}

}  // namespace

void TFrameForm::BuildToolbars() {
  mainTB_ = MakeToolBar(this, tr("Toolbar"), QStringLiteral("MainTB1"));
  addToolBar(Qt::TopToolBarArea, mainTB_);
  auto* open = new QToolButton(mainTB_);
  open->setDefaultAction(commands_->Action("Open"));
  // The button's main part runs Open; its arrow drops down the recent files, which are refilled
  // from the list each time the menu opens.
  open->setPopupMode(QToolButton::MenuButtonPopup);
  recentMenu_ = new QMenu(tr("Recent Files"), open);
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { BuildRecentMenu(recentMenu_); });
  open->setMenu(recentMenu_);
  mainTB_->addWidget(open);
  for (const char* id : {"Save", "Print", "Delete", "Copy", "PasteNew", "ZoomOut", "ZoomIn", "Acquire"})
    mainTB_->addAction(commands_->Action(id));
  mainTB_->addSeparator();
  toolGroup_ = new QActionGroup(this);
  // Exclusive, so checking one tool unchecks the one before.
  toolGroup_->setExclusive(true);
  static const struct {
    const char* id;
    TDrawTool tool;
  } tools[] = {{"ToolNone", dtNone}, {"ToolSelect", dtSelect}, {"ToolDropper", dtDropper},
               {"ToolFill", dtFloodFill}, {"ToolCrop", dtCrop}};
  for (const auto& t : tools) {
    QAction* a = commands_->Action(t.id);
    toolGroup_->addAction(a);
    mainTB_->addAction(a);
    TDrawTool tool = t.tool;
    // toggled, not triggered: a tool chosen through the accessibility interface counts too.
    connect(a, &QAction::toggled, this, [this, tool](bool on) {
      // Only the newly checked action sets the tool; the one the group unchecks is ignored.
      if (on) SetDrawTool(tool);
    });
  }
  // Starts checked to match drawTool_'s default of dtNone; LoadSettings may pick another tool
  // later.
  commands_->Action("ToolNone")->setChecked(true);

  colorsTB_ = MakeToolBar(this, tr("Colors"), QStringLiteral("ColorsTB1"));
  colorsTB_->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
  swatches_ = new TColorSwatches(colorsTB_);
  colorsTB_->addWidget(swatches_);
  addToolBar(Qt::RightToolBarArea, colorsTB_);

  windowsTB_ = MakeToolBar(this, tr("Windows"), QStringLiteral("FileListTB1"));
  windowCombo_ = new QComboBox(windowsTB_);
  windowCombo_->setMinimumWidth(300);
  windowCombo_->setAccessibleName(tr("Window list"));
  windowList_ = std::make_unique<TWindowList>(windowCombo_);
  connect(windowCombo_, &QComboBox::activated, this, [this](int index) {
    // At gives null for an index with no document, and then nothing is activated.
    if (TEditForm* f = windowList_->At(index)) mdi_->setActiveSubWindow(f);
  });
  windowsTB_->addWidget(windowCombo_);
  windowsTB_->addAction(commands_->Action("PreviousWindow"));
  windowsTB_->addAction(commands_->Action("NextWindow"));
  closeButton_ = new QToolButton(windowsTB_);
  closeButton_->setText(tr("Close"));
  closeButton_->setToolTip(tr("Close Active Image"));
  closeButton_->setAccessibleName(tr("Close"));
  closeButton_->setMinimumWidth(45);
  closeButton_->setEnabled(false);
  // With no active document the pointer is null and nothing closes.
  connect(closeButton_, &QToolButton::clicked, this, [this] { CloseDocumentLater(ActiveDocument()); });
  windowsTB_->addWidget(closeButton_);
  addToolBar(Qt::BottomToolBarArea, windowsTB_);

  // The View > Toolbars check marks follow the bars, however they were hidden.
  const std::pair<const char*, QToolBar*> toggles[] = {
      {"ShowMainToolbar", mainTB_}, {"ShowColorsToolbar", colorsTB_}, {"ShowWindowList", windowsTB_}};
  for (const auto& [id, bar] : toggles) {
    QAction* a = commands_->Action(id);
    QToolBar* tb = bar;
    // The command shows or hides the bar from its check mark; the bar's own visibility changes
    // write back only when the two differ, so they never chase each other.
    commands_->Bind(id, [tb, a] { tb->setVisible(a->isChecked()); });
    connect(tb, &QToolBar::visibilityChanged, a, [a, tb] {
      // isHidden, not isVisible: a bar inside a minimised or hidden frame is not hidden itself, so
      // its check mark stays.
      if (!tb->isHidden() != a->isChecked()) a->setChecked(!tb->isHidden());
    });
    a->setChecked(true);
  }
}

void TFrameForm::BuildStatusBar() {
  pane1_ = new QLabel(this);
  // Described, not named: a label's accessible name is what it shows.
  pane1_->setAccessibleDescription(tr("Status"));
  pane2_ = new QLabel(this);
  pane2_->setAccessibleDescription(tr("Image size"));
  pane2_->setMinimumWidth(166);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setAccessibleName(tr("Progress"));
  // Hidden until ShowProgress swaps it in for the text panes.
  progress_->hide();
  cancelButton_ = new QToolButton(this);
  cancelButton_->setText(tr("Cancel"));
  cancelButton_->setAccessibleName(tr("Cancel"));
  cancelButton_->hide();
  connect(cancelButton_, &QToolButton::clicked, this, [this] {
    if (cancelHandler_) cancelHandler_();
  });
  // The status text and progress bar share the stretch on the left; the size pane stays at the
  // right edge.
  statusBar()->addWidget(pane1_, 1);
  statusBar()->addWidget(progress_, 1);
  statusBar()->addWidget(cancelButton_);
  statusBar()->addPermanentWidget(pane2_);
  // Hints of menus and buttons go to the first pane.
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& m) {
    // Clearing a hint sends an empty message, which is ignored so the last status text stays.
    if (!m.isEmpty()) pane1_->setText(m);
  });
}

void TFrameForm::RebuildMenus() {
  // Queued: this runs from window activation and closing, never inside a menu's handler.
  if (rebuildQueued_) return;
  // Any number of calls made before the event loop runs give one rebuild; the flag is cleared
  // first, so a call made during the rebuild queues another.
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    bool document = ActiveDocument() != nullptr;
    // Captions switch to the document's or the frame's before states are refreshed and actions
    // placed.
    commands_->UseDocumentCaptions(document);
    commands_->UpdateStates();
    QMenuBar* bar = menuBar();
    bar->clear();
    QHash<QString, QMenu*> menus;
    // menuFor walks a path such as "&File/Export": it finds or makes "&File" on the bar, then
    // "Export" under it, keyed by the path so far, so entries that share a path share one menu.
    auto menuFor = [&](const QString& path) {
      QStringList parts = path.split('/');
      QString sofar;
      QMenu* parent = nullptr;
      for (const QString& part : parts) {
        sofar = sofar.isEmpty() ? part : sofar + '/' + part;
        QMenu* m = menus.value(sofar);
        if (!m) {
          m = parent ? parent->addMenu(part) : bar->addMenu(part);
          connect(m, &QMenu::aboutToShow, commands_, &TCommands::UpdateStates);
          menus.insert(sofar, m);
        }
        parent = m;
      }
      return parent;
    };
    auto layout = document ? DocumentMenuLayout() : FrameMenuLayout();
    // Entries whose path starts with "&Window" or "Help" are appended after the document's own and
    // join any menu with the same path.
    if (document) {
      // The frame keeps its Window and Help menus beside a document's.
      for (const TMenuEntry& e : FrameMenuLayout())
        if (QString::fromLatin1(e.path).startsWith(QLatin1String("&Window")) ||
            QString::fromLatin1(e.path).startsWith(QLatin1String("Help")))
          layout.push_back(e);
    }
    for (const TMenuEntry& e : layout) {
      QMenu* m = menuFor(QString::fromLatin1(e.path));
      if (!e.id) {
        // A null id is a separator, added only after a non-separator entry, so no menu begins with
        // one or shows two in a row.
        if (!m->actions().isEmpty() && !m->actions().last()->isSeparator()) m->addSeparator();
      } else if (qstrcmp(e.id, "@recent") == 0) {
        // "@recent" places a separator as a marker; the numbered recent files go just above it and
        // are refilled each time the menu opens.
        QAction* marker = m->addSeparator();
        connect(m, &QMenu::aboutToShow, this, [this, m, marker] { FillRecentEntries(m, marker); });
        FillRecentEntries(m, marker);
      } else if (qstrcmp(e.id, "@windows") == 0) {
        // "@windows" appends the document list, which is likewise refilled each time the menu
        // opens.
        connect(m, &QMenu::aboutToShow, this, [this, m] { FillWindowEntries(m); });
        FillWindowEntries(m);
      } else if (commands_->Bound(e.id)) {
        // Ids with no bound command are left out.
        m->addAction(commands_->Action(e.id));
      }
    }
    // Menus left empty by commands not bound yet do not show.
    for (QMenu* m : menus)
      m->menuAction()->setVisible(!m->isEmpty());
    menusForDocument_ = document;
  });
}

void TFrameForm::BuildRecentMenu(QMenu* menu) {
  menu->clear();
  for (const QString& name : mru_.Items())
    connect(menu->addAction(name), &QAction::triggered, this, [this, name] { OpenRecent(name); });
}

void TFrameForm::FillRecentEntries(QMenu* menu, QAction* marker) {
  // Only actions tagged "recent" are removed, so the menu's fixed entries stay; the removed ones
  // are deleted once control is back in the event loop.
  for (QAction* a : menu->actions())
    if (a->property("recent").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  int n = 0;
  for (const QString& name : mru_.Items()) {
    // Numbered with mnemonics from 1: the second file reads "&2 name" and is reached by pressing
    // 2.
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(name), menu);
    a->setProperty("recent", true);
    connect(a, &QAction::triggered, this, [this, name] { OpenRecent(name); });
    menu->insertAction(marker, a);
  }
}

void TFrameForm::FillWindowEntries(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (a->property("window").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  int n = 0;
  // Same pattern for documents: one checkable, numbered entry per open window, with the active one
  // checked.
  for (TEditForm* f : Documents()) {
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(f->Caption()), menu);
    a->setProperty("window", true);
    a->setCheckable(true);
    a->setChecked(f == ActiveDocument());
    // A QPointer, so an entry left over from a destroyed document activates nothing.
    QPointer<TEditForm> form(f);
    connect(a, &QAction::triggered, this, [this, form] {
      if (form) mdi_->setActiveSubWindow(form);
    });
    menu->addAction(a);
  }
}

}  // namespace qv
