// TPageControl: the two pages "File List" and "Thumbnails". The settings binder keeps the page
// shown by its name ("TabSheet1", "TabSheet2"); an unknown or empty name shows the first.
#pragma once

#include <QTabWidget>

namespace qv {

class TPageControl : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(QString ActivePage READ ActivePage WRITE SetActivePage)

 public:
  explicit TPageControl(QWidget* parent = nullptr);

  QString ActivePage() const;
  void SetActivePage(const QString& name);
  bool ThumbnailsShown() const { return currentIndex() == 1; }
  void Toggle() { setCurrentIndex(currentIndex() == 0 ? 1 : 0); }
};

}  // namespace qv
