/*
 * Builds the dialog filter lists and maps filter positions back to extensions. Extensions and
 * Entries skip the same unlisted formats, so an entry's position matches its extension's index.
 */
#include "image/view/file_type_filters.h"

#include "image/core/messages.h"
#include "image/formats/file_format.h"

namespace qv {

namespace {

template <class List>
QStringList Extensions(const List& list) {
  QStringList out;
  for (const auto& f : list)
    if (f->Listed) out << QString::fromStdString(LowerCase(f->Extension));
  return out;
}

template <class List>
QStringList Entries(const List& list) {
  QStringList out;
  for (const auto& f : list) {
    if (!f->Listed) continue;
    QString ext = QString::fromStdString(LowerCase(f->Extension));
    out << QStringLiteral("%1 - %2 (*.%3)")
               .arg(ext.toUpper(), QString::fromStdString(f->FormatName), ext);
  }
  return out;
}

}  // namespace

QStringList OpenFileFilters() {
  QStringList readers = Extensions(ReaderList());
  QStringList out;
  // With no listed readers only "All files" remains, and every index then maps to an empty
  // extension.
  if (!readers.isEmpty()) {
    for (QString& e : readers) e.prepend(QStringLiteral("*."));
    // The first entry joins every reader extension with spaces, such as "*.bmp *.webp".
    out << QStringLiteral("%1 (%2)").arg(QString::fromStdString(GetMessage(25)), readers.join(' '));
    out << Entries(ReaderList());
  }
  out << QString::fromStdString(GetMessage(26)) + QStringLiteral(" (*)");
  return out;
}

QStringList SaveFileFilters() {
  return Entries(WriterList());
}

QString OpenFilterExtension(int index) {
  QStringList readers = Extensions(ReaderList());
  // Position 0 is "Image files"; the readers follow; "All files" ends the list.
  return index >= 1 && index <= readers.size() ? readers[index - 1] : QString();
}

QString SaveFilterExtension(int index) {
  QStringList writers = Extensions(WriterList());
  return index >= 0 && index < writers.size() ? writers[index] : QString();
}

int SaveFilterIndexOf(const QString& extension) {
  // Both sides are lower case, and indexOf gives the first match or -1.
  return Extensions(WriterList()).indexOf(extension.toLower());
}

}  // namespace qv
