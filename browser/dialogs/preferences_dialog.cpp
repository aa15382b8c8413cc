/*
 * Builds the three-tab Preferences dialog and moves values between it, the per-user settings store
 * and a TBrowserPreferences copy. The two check boxes are loaded from the store under
 * kBrowserUserKey, while the radio groups and the folder list are loaded from the `current` values
 * passed in. Nothing leaves the dialog until Ok, which writes the check boxes back to the store,
 * copies the list and the radio choices into result_, and then accepts. Cancel only rejects, so
 * the store and Result() stay as they were.
 */
#include "browser/dialogs/preferences_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

const char* const kBrowserUserKey = "SOFTWARE\\QvViewer\\QvBrowser";

namespace {

// Yields nothing when the key cannot be opened or the value does not exist. A value that exists
// but cannot be read as text comes back as an empty string, so it still counts as present.
std::optional<QString> UserValue(const SettingsStore& user, const char* name) {
  auto key = user.OpenKey(QString::fromLatin1(kBrowserUserKey), false);
  if (!key || !key->ValueExists(QString::fromLatin1(name))) return std::nullopt;
  return key->ReadString(QString::fromLatin1(name)).value_or(QString());
}

// Button ids are the item positions (0, 1, 2), so the group's checkedId() is directly the index
// kept in TBrowserPreferences. The group is parented to the box and handed back through `group`.
QGroupBox* RadioGroup(const QString& title, const QStringList& items, QButtonGroup*& group,
                      QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    group->addButton(b, i);
    layout->addWidget(b);
  }
  layout->addStretch(1);
  return box;
}

// An index with no button, such as -1, or 5 in a two-item group, leaves every button unchecked.
void Check(QButtonGroup* group, int index) {
  if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

}  // namespace

bool ReadUseMultiThreads(const SettingsStore& user) {
  std::optional<QString> v = UserValue(user, "UseMultiThreads");
  // A missing value means on. A present value means on only when it is exactly "1", so an
  // unreadable value (empty text) means off.
  return !v || *v == QLatin1String("1");
}

bool ReadShowSplashScreen(const SettingsStore& user) {
  // Unlike UseMultiThreads, a missing value here means off.
  return UserValue(user, "ShowSplashScreen").value_or(QString()) == QLatin1String("1");
}

// result_ starts as a copy of `current`, so Result() returns the values passed in until Ok
// replaces them.
TPreferencesFrm::TPreferencesFrm(const SettingsStore& user, const TBrowserPreferences& current,
                                 QWidget* parent)
    : QDialog(parent), user_(user), result_(current) {
  setObjectName(QStringLiteral("PreferencesFrm"));
  setWindowTitle(QStringLiteral("Preferences"));
  auto* tabs = new QTabWidget(this);

  auto* thumbs = new QWidget(tabs);
  auto* thumbsLayout = new QHBoxLayout(thumbs);
  // The order of the items fixes their ids, which must stay in line with the meanings of
  // thumbnailStyle and thumbnailSize in TBrowserPreferences.
  thumbsLayout->addWidget(RadioGroup(QStringLiteral("Thumbnail Style:"),
                                     {QStringLiteral("Standard"), QStringLiteral("Button")},
                                     radioGroup1_, thumbs));
  thumbsLayout->addWidget(
      RadioGroup(QStringLiteral("Thumbnail Size:"),
                 {QStringLiteral("Small (100x100)"), QStringLiteral("Medium (150x150)"),
                  QStringLiteral("Large (200x200)")},
                 radioGroup2_, thumbs));
  tabs->addTab(thumbs, QStringLiteral("Thumbnails"));

  auto* favs = new QWidget(tabs);
  auto* favsLayout = new QHBoxLayout(favs);
  listBox1_ = new QListWidget(favs);
  listBox1_->setObjectName(QStringLiteral("ListBox1"));
  listBox1_->setAccessibleName(QStringLiteral("Favorite Folders"));
  auto* remove = new QPushButton(QStringLiteral("Remove Folder"), favs);
  remove->setObjectName(QStringLiteral("RemoveFolderBtn"));
  auto* side = new QVBoxLayout;
  side->addWidget(remove);
  side->addStretch(1);
  favsLayout->addWidget(listBox1_, 1);
  favsLayout->addLayout(side);
  tabs->addTab(favs, QStringLiteral("Favorite Folders"));

  auto* other = new QWidget(tabs);
  auto* otherLayout = new QVBoxLayout(other);
  checkBox1_ = new QCheckBox(QStringLiteral("Show splash screen at startup"), other);
  checkBox2_ = new QCheckBox(QStringLiteral("Use multi-threading to speed up operations"), other);
  otherLayout->addWidget(checkBox1_);
  otherLayout->addWidget(checkBox2_);
  otherLayout->addStretch(1);
  tabs->addTab(other, QStringLiteral("Other"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addWidget(buttons);
  resize(501, 203);

  connect(remove, &QPushButton::clicked, this, &TPreferencesFrm::RemoveFolder);
  connect(ok, &QPushButton::clicked, this, &TPreferencesFrm::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // What the dialog shows when it opens.
  checkBox1_->setChecked(ReadShowSplashScreen(user_));
  checkBox2_->setChecked(ReadUseMultiThreads(user_));
  listBox1_->addItems(current.favourites);
  Check(radioGroup1_, current.thumbnailStyle);
  Check(radioGroup2_, current.thumbnailSize);
}

int TPreferencesFrm::StyleIndex() const {
  return radioGroup1_->checkedId();
}
int TPreferencesFrm::SizeIndex() const {
  return radioGroup2_->checkedId();
}

void TPreferencesFrm::RemoveFolder() {
  QListWidgetItem* item = listBox1_->currentItem();
  // Needs a current item that is also selected. takeItem detaches the row from the list and hands
  // it over, and the delete frees it.
  if (!item || !item->isSelected()) return;
  delete listBox1_->takeItem(listBox1_->row(item));
}

void TPreferencesFrm::Ok() {
  // Opens the key with creation allowed. When it cannot be opened, the check boxes are not stored,
  // but the rest of OK still runs.
  if (auto key = user_.OpenKey(QString::fromLatin1(kBrowserUserKey), true)) {
    key->WriteString(QStringLiteral("ShowSplashScreen"),
                     checkBox1_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    key->WriteString(QStringLiteral("UseMultiThreads"),
                     checkBox2_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  }
  // The favourites are rebuilt in the list's display order, so folders removed with RemoveFolder
  // are left out of the result.
  result_.favourites.clear();
  for (int i = 0; i < listBox1_->count(); ++i) result_.favourites << listBox1_->item(i)->text();
  // A group without a checked button keeps the value it had.
  if (StyleIndex() >= 0) result_.thumbnailStyle = StyleIndex();
  if (SizeIndex() >= 0) result_.thumbnailSize = SizeIndex();
  // accept() comes last, so a caller reading Result() after exec() returns Accepted sees the
  // updated values.
  accept();
}

}  // namespace qv
