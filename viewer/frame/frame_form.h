// TFrameForm: the viewer's main window. An MDI frame with the three tool bars, the status
// line, the menus (the frame's own while no document is active, the document's otherwise),
// the shared tool and colours, the recent files, and the documents themselves.
#pragma once

#include <QMainWindow>
#include <memory>

#include "platform/settings_store.h"
#include "viewer/frame/frame_services.h"
#include "viewer/frame/mru_list.h"

class QActionGroup;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace qv {

class TCaptureController;
class TColorSwatches;
class TCommands;
class TPrivateTempDir;
class TScanController;
class TWindowList;

class TFrameForm : public QMainWindow, public TFrameServices {
  Q_OBJECT

 public:
  explicit TFrameForm(const SettingsStore& user, QWidget* parent = nullptr);
  ~TFrameForm() override;

  // ---- services for documents
  TDrawTool DrawTool() const override { return drawTool_; }
  void SetDrawTool(TDrawTool tool) override;
  TRGB GetDrawColor(TColorSlot slot) const override;
  void SetDrawColor(TColorSlot slot, TRGB color) override;
  void ShowProgress(bool show, int maximum) override;
  void SetProgress(int position) override;
  void SetStatusText(int pane, const QString& text) override;
  void SetCancelHandler(std::function<void()> handler) override;
  void DocumentCaptionChanged(TEditForm* document) override;
  void SetCloseButtonEnabled(bool enabled) override;
  QString TempDir() const override;
  void AddRecentFile(const QString& fileName) override;
  TEditForm* NewChild() override;

  // ---- the frame's own operations
  const SettingsStore& UserSettings() const { return user_; }
  TCommands& Commands() { return *commands_; }
  QMdiArea* MdiArea() const { return mdi_; }
  TEditForm* ActiveDocument() const;
  QList<TEditForm*> Documents() const;
  TMRUList& RecentFiles() { return mru_; }
  TCaptureController& Capture() { return *capture_; }
  TScanController& Scanner() { return *scan_; }
  const TPrivateTempDir& UndoFolder() const { return *tempDir_; }
  QStatusBar* Status() const;

  // Opens each file in a new document; the decodes run in parallel off the GUI thread.
  void OpenFiles(const QStringList& fileNames);
  // The Open command: the dialog, then OpenFiles.
  void OpenChild();
  // A recent-files entry: opens the file, or says it is gone.
  void OpenRecent(const QString& fileName);
  // Asks every document to close, one after the other; stops at the first Cancel.
  bool CloseAll();
  // Closes a document once control is back in the event loop, never inside its own handler.
  void CloseDocumentLater(TEditForm* form);
  QString NextUntitledCaption() const;
  // The frame's windows and menus follow the active document.
  void RebuildMenus();

  // Start-up, once the frame is shown: command-line files.
  void OpenStartupFiles(const QStringList& fileNames);
  void SaveSettings();

 signals:
  void DocumentsChanged();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildToolbars();
  void BuildStatusBar();
  void BuildRecentMenu(QMenu* menu);
  void FillRecentEntries(QMenu* menu, QAction* before);
  void FillWindowEntries(QMenu* menu);
  void BindFrameCommands();
  void LoadSettings();
  void RestorePlacement();
  void SubWindowActivated(QMdiSubWindow* w);
  void Attach(TEditForm* form);
  void UpdateToolButtons();

  SettingsStore user_;
  std::unique_ptr<TPrivateTempDir> tempDir_;
  QMdiArea* mdi_;
  TCommands* commands_;
  QActionGroup* toolGroup_;
  TDrawTool drawTool_ = dtNone;
  TColorSwatches* swatches_;
  QToolBar* mainTB_;
  QToolBar* colorsTB_;
  QToolBar* windowsTB_;
  QComboBox* windowCombo_;
  std::unique_ptr<TWindowList> windowList_;
  QToolButton* closeButton_;
  QMenu* recentMenu_;
  QLabel* pane1_;
  QLabel* pane2_;
  QProgressBar* progress_;
  QToolButton* cancelButton_;
  std::function<void()> cancelHandler_;
  TMRUList mru_;
  TCaptureController* capture_;
  TScanController* scan_;
  bool rebuildQueued_ = false;
  bool menusForDocument_ = false;
};

}  // namespace qv
