// TFormPrint, the "Print Slides" dialog: the grid of a sheet (columns and rows), the
// orientation, and whether the header, footer and file names are printed, with their texts.
// Made for one job, so every job starts from the same defaults.
#pragma once

#include <QDialog>

#include "browser/print/thumbnail_print_job.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qv {

class TFormPrint : public QDialog {
  Q_OBJECT

 public:
  // `header` fills the header field (the folder being printed).
  explicit TFormPrint(const QString& header, QWidget* parent = nullptr);

  TPrintOptions Options() const;

  QSpinBox& SpinEditMaxColumns() { return *columns_; }
  QSpinBox& SpinEditMaxRows() { return *rows_; }
  QRadioButton& Landscape() { return *landscape_; }
  QCheckBox& CheckBoxAnnotations() { return *annotations_; }
  QLineEdit& EditHeaderLabel() { return *header_; }
  QLineEdit& EditFooterLabel() { return *footer_; }

 private:
  void CheckBoxAnnotationsClick(bool checked);

  QSpinBox* columns_;
  QSpinBox* rows_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  QCheckBox* annotations_;
  QLineEdit* header_;
  QLineEdit* footer_;
};

}  // namespace qv
