// TPreferencesFrm: the browser's "Preferences" dialog: thumbnail look and size, the favourite
// folders (which can only be removed here) and the two start-up choices. It edits copies;
// only OK writes the per-user values and hands the rest back to the window.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QStringList>

#include "platform/settings_store.h"

class QButtonGroup;

namespace qv {

// Per-user values under this key: "ShowSplashScreen" and "UseMultiThreads" ("1" or "0").
extern const char* const kBrowserUserKey;

// "1" means on; a missing UseMultiThreads means on, any other text off.
bool ReadUseMultiThreads(const SettingsStore& user);
bool ReadShowSplashScreen(const SettingsStore& user);

struct TBrowserPreferences {
  int thumbnailStyle = 0;  // 0 Standard, 1 Button
  int thumbnailSize = 0;   // 0 Small, 1 Medium, 2 Large
  QStringList favourites;
};

class TPreferencesFrm : public QDialog {
  Q_OBJECT

 public:
  TPreferencesFrm(const SettingsStore& user, const TBrowserPreferences& current,
                  QWidget* parent = nullptr);

  // What OK decided; the current values until then.
  const TBrowserPreferences& Result() const { return result_; }

  QCheckBox& ShowSplash() { return *checkBox1_; }
  QCheckBox& UseThreads() { return *checkBox2_; }
  QListWidget& Folders() { return *listBox1_; }
  int StyleIndex() const;
  int SizeIndex() const;

  void RemoveFolder();  // the selected line; nothing without a selection
  void Ok();

 private:
  const SettingsStore& user_;
  TBrowserPreferences result_;
  QButtonGroup* radioGroup1_;
  QButtonGroup* radioGroup2_;
  QListWidget* listBox1_;
  QCheckBox* checkBox1_;
  QCheckBox* checkBox2_;
};

}  // namespace qv
