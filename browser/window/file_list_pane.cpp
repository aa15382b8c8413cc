/*
 * Builds the File List page: an editable filter box above a stack of two views sharing one folder
 * model and one selection model. A tree view serves vsReport, and a list view, reconfigured by
 * SetStyle, serves the other three styles. ApplyFilter and the box's activation pass mask text to
 * the model. ViewStyleName and ViewStyleFromName map styles to the names the settings binder
 * stores.
 */
#include "browser/window/file_list_pane.h"

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include "browser/model/folder_model.h"

namespace qv {

namespace {
// Indexed by int(TViewStyle), so the order must match the enum's.
const char* const kStyleNames[] = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};
}

QString ViewStyleName(TViewStyle style) {
  return QString::fromLatin1(kStyleNames[int(style)]);
}

bool ViewStyleFromName(const QString& name, TViewStyle& style) {
  for (int i = 0; i < 4; ++i) {
    // Matching trims and ignores case, so " VSREPORT " gives vsReport; on no match `style` is left
    // untouched.
    if (name.trimmed().compare(QLatin1String(kStyleNames[i]), Qt::CaseInsensitive) == 0) {
      style = TViewStyle(i);
      return true;
    }
  }
  return false;
}

TFileListPane::TFileListPane(TFolderModel& model, QItemSelectionModel& selection, QWidget* parent)
    : QWidget(parent), model_(model) {
  // These object names are what the settings binder looks the widgets up by.
  setObjectName(QStringLiteral("FileListPane"));
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("FilterBox"));
  filter_->setAccessibleName(QStringLiteral("Filter"));
  filter_->setEditable(true);
  // NoInsert stops the box from adding typed text itself; ApplyFilter decides what is added.
  filter_->setInsertPolicy(QComboBox::NoInsert);
  stack_ = new QStackedWidget(this);

  details_ = new QTreeView(stack_);
  details_->setObjectName(QStringLiteral("FileListDetails"));
  details_->setAccessibleName(QStringLiteral("File List"));
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  details_->setUniformRowHeights(true);
  details_->setAllColumnsShowFocus(true);
  list_ = new QListView(stack_);
  list_->setObjectName(QStringLiteral("FileListIcons"));
  list_->setAccessibleName(QStringLiteral("File List"));
  for (QAbstractItemView* v :
       {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(list_)}) {
    v->setModel(&model);
    // Sharing the selection model keeps the selection when the style switches views.
    v->setSelectionModel(&selection);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    v->setDefaultDropAction(Qt::CopyAction);
    connect(v, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit OpenRequested(model_.PathAt(i.row())); });
  }
  details_->header()->setSectionResizeMode(TFolderModel::colName, QHeaderView::Stretch);
  details_->header()->setStretchLastSection(false);
  // The list view shows just the name column.
  list_->setModelColumn(TFolderModel::colName);
  stack_->addWidget(details_);
  stack_->addWidget(list_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(filter_);
  layout->addWidget(stack_, 1);

  // Enter in the box applies its text; choosing an entry of the drop-down applies that entry.
  connect(filter_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ApplyFilter(filter_->currentText()); });
  connect(filter_, &QComboBox::activated, this,
          [this](int i) { model_.SetMasks(filter_->itemText(i)); });
  SetStyle(TViewStyle::vsReport);
}

void TFileListPane::ApplyFilter(const QString& masks) {
  // Matching is exact and case-sensitive, so "*.jpg" and "*.JPG" become two entries.
  if (filter_->findText(masks, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
    filter_->addItem(masks);
  filter_->setCurrentText(masks);
  model_.SetMasks(masks);
}

void TFileListPane::SetViewStyleText(const QString& name) {
  TViewStyle s;
  if (ViewStyleFromName(name, s)) SetStyle(s);
}

void TFileListPane::SetStyle(TViewStyle style) {
  // Focus is read before style_ changes, because ActiveView follows style_.
  bool focused = ActiveView().hasFocus();
  style_ = style;
  if (style == TViewStyle::vsReport) {
    stack_->setCurrentWidget(details_);
  } else {
    list_->setViewMode(style == TViewStyle::vsIcon ? QListView::IconMode : QListView::ListMode);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setWrapping(true);
    // vsList fills columns top to bottom and wraps sideways; vsSmallIcon and vsIcon fill rows left
    // to right.
    list_->setFlow(style == TViewStyle::vsList ? QListView::TopToBottom : QListView::LeftToRight);
    int icon = style == TViewStyle::vsIcon ? 32 : 16;
    list_->setIconSize(QSize(icon, icon));
    // Only large icons get a fixed 96x72 cell; an empty size clears it for the other styles.
    list_->setGridSize(style == TViewStyle::vsIcon ? QSize(96, 72) : QSize());
    list_->setWordWrap(style == TViewStyle::vsIcon);
    stack_->setCurrentWidget(list_);
  }
  ActiveView().scrollTo(ActiveView().currentIndex());
  if (focused) ActiveView().setFocus();
  emit StyleChanged(style);
}

QAbstractItemView& TFileListPane::ActiveView() {
  return style_ == TViewStyle::vsReport ? static_cast<QAbstractItemView&>(*details_) : *list_;
}

void TFileListPane::MoveCurrent(int step) {
  int rows = model_.EntryCount();
  if (rows == 0) return;
  QAbstractItemView& v = ActiveView();
  // With 20 rows and no current item, step -1 gives row 19 and step +1 row 0. From row 19, step +1
  // gives 20, which the clamp turns back into 19.
  int row = v.currentIndex().isValid() ? v.currentIndex().row() + step : (step > 0 ? 0 : rows - 1);
  row = std::clamp(row, 0, rows - 1);
  QModelIndex target = model_.index(row, 0);
  v.selectionModel()->setCurrentIndex(
      target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  v.scrollTo(target);
}

}  // namespace qv
