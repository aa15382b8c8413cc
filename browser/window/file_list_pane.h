// TFileListPane: the "File List" page: the filter box over the file list. The list shows the
// folder model in one of four view styles (Large Icons, Small Icons, List, Details); all of
// them share the window's one selection model.
#pragma once

#include <QComboBox>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QWidget>

namespace qv {

class TFolderModel;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

QString ViewStyleName(TViewStyle style);                         // "vsIcon", ...
bool ViewStyleFromName(const QString& name, TViewStyle& style);  // false for other texts

class TFileListPane : public QWidget {
  Q_OBJECT
  // The settings binder keeps the view style by name.
  Q_PROPERTY(QString ViewStyle READ ViewStyleText WRITE SetViewStyleText)

 public:
  TFileListPane(TFolderModel& model, QItemSelectionModel& selection, QWidget* parent = nullptr);

  TViewStyle Style() const { return style_; }
  void SetStyle(TViewStyle style);
  QString ViewStyleText() const { return ViewStyleName(style_); }
  void SetViewStyleText(const QString& name);

  QComboBox& FilterBox() { return *filter_; }
  // The view that shows the list now.
  QAbstractItemView& ActiveView();
  bool OwnsView(const QWidget* w) const { return w == details_ || w == list_; }
  // Adds the masks to the drop-down unless an entry is exactly equal, and applies them.
  void ApplyFilter(const QString& masks);
  // Moves the current item one step (Previous/Next) in the active view.
  void MoveCurrent(int step);

 signals:
  void StyleChanged(TViewStyle style);
  void OpenRequested(const QString& path);

 private:
  TFolderModel& model_;
  QComboBox* filter_;
  QStackedWidget* stack_;
  QTreeView* details_;
  QListView* list_;
  TViewStyle style_ = TViewStyle::vsReport;
};

}  // namespace qv
