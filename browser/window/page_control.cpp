/*
 * A tab widget whose ActivePage property reads and sets the shown page by the page widget's object
 * name.
 */
#include "browser/window/page_control.h"

namespace qv {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("PageControl1"));
}

QString TPageControl::ActivePage() const {
  QWidget* page = currentWidget();
  return page ? page->objectName() : QString();
}

void TPageControl::SetActivePage(const QString& name) {
  for (int i = 0; i < count(); ++i) {
    // Names match trimmed and case-insensitively; no match shows the first page.
    if (!name.isEmpty() &&
        widget(i)->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
      setCurrentIndex(i);
      return;
    }
  }
  setCurrentIndex(0);
}

}  // namespace qv
