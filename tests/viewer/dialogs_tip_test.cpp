// The tip of the day: which tip comes next from what was kept (kept numbers are untrusted),
// how Next Tip steps and wraps, and what the dialog keeps when it closes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "../platform/platform_test_env.h"
#include "platform/settings_store.h"
#include "viewer/app/preferences.h"
#include "viewer/dialogs/tip_of_day.h"

namespace qv {
namespace {

struct Stored {
  std::optional<int> showTips;
  std::optional<int> lastTip;
};

void Seed(const SettingsStore& user, const Stored& s) {
  auto key = user.OpenKey(kViewerRootKey, true);
  if (s.showTips) key->WriteInteger("ShowTips", *s.showTips);
  if (s.lastTip) key->WriteInteger("LastTip", *s.lastTip);
}

TEST(TipState, TheNextTipFollowsTheKeptOneWithinOneToTwentySeven) {
  struct Case {
    Stored stored;
    int first;
    bool show;
  } cases[] = {
      {{}, 1, true},  // nothing kept
      {{1, 5}, 6, true},
      {{0, 5}, 6, false},   // tips switched off
      {{1, 27}, 1, true},   // after the last, the first
      {{1, 999}, 1, true},  // held to 27, then wraps
      {{1, -3}, 2, true},   // held to 1
      {{1, 0}, 2, true},
      {{std::nullopt, 12}, 1, true},  // one value missing: start over, box ticked
      {{0, std::nullopt}, 1, true},
  };
  for (const Case& c : cases) {
    qvtest::ScopedXdgHome home;
    SettingsStore user(hkCurrentUser);
    Seed(user, c.stored);
    TTipState state = TTipState::Load(user);
    state.Advance();
    // The message names the kept pair as ShowTips/LastTip, with -1 standing for a value that was
    // not kept. As an example, {1, -3} is held up to 1 and then stepped to 2, and {1, 999} is held
    // down to 27 and then wraps to 1.
    EXPECT_EQ(state.current, c.first)
        << c.stored.showTips.value_or(-1) << "/" << c.stored.lastTip.value_or(-1);
    // A kept ShowTips of 0 is the only case that unticks the box. A missing value of either kind
    // resets both the box and the tip.
    EXPECT_EQ(state.showTips, c.show);
  }
}

// Load is called here without Advance, so current is the kept number as read from text.
TEST(TipState, NumbersKeptAsTextAreReadToo) {
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  auto key = user.OpenKey(kViewerRootKey, true);
  key->WriteString("ShowTips", "1");
  key->WriteString("LastTip", "12");
  TTipState state = TTipState::Load(user);
  EXPECT_EQ(state.current, 12);
  key->WriteString("LastTip", "twelve");
  // Text that is not a number reads as 0. By the {1, 0} case above, Advance would hold that to 1
  // and show tip 2.
  EXPECT_EQ(TTipState::Load(user).current, 0);
}

// The seed is tip 25, so the dialog opens on tip 26. Next Tip then walks 27, 1 and 2, and
// unticking the box before OK keeps LastTip 2 and ShowTips 0.
TEST(TipOfDay, StepsWrapsAndKeepsTheLastTipShown) {
  qvtest::TestApp();
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  Seed(user, {1, 25});
  {
    TTipOfDay tip(user);
    EXPECT_EQ(tip.windowTitle(), "Tip of the Day");
    EXPECT_EQ(tip.Current(), 26);
    EXPECT_EQ(tip.CounterText(), "Tip 26 of 27");
    // TipTexts is indexed from zero, so tip 26 is entry 25.
    EXPECT_EQ(tip.TipText(), TipTexts()[25]);
    QPushButton* next = nullptr;
    // The button is found by its caption, so renaming Next Tip breaks this lookup.
    for (QPushButton* b : tip.findChildren<QPushButton*>())
      if (b->text() == "Next Tip") next = b;
    ASSERT_NE(next, nullptr);
    next->click();
    EXPECT_EQ(tip.CounterText(), "Tip 27 of 27");
    next->click();
    EXPECT_EQ(tip.CounterText(), "Tip 1 of 27");
    EXPECT_EQ(tip.TipText(), TipTexts()[0]);
    next->click();
    EXPECT_TRUE(tip.ShowOnStartup());
    tip.findChild<QCheckBox*>()->toggle();
    tip.accept();
  }
  auto key = user.OpenKey(kViewerRootKey, false);
  EXPECT_EQ(key->ReadInteger("LastTip"), 2);
  EXPECT_EQ(key->ReadInteger("ShowTips"), 0);
  // A second dialog starts one past the kept tip 2, so it opens on 3, and the kept 0 leaves the
  // box unticked.
  TTipOfDay again(user);
  EXPECT_EQ(again.Current(), 3);
  EXPECT_FALSE(again.ShowOnStartup());
}

// Destroying the dialog without OK or Escape leaves the kept 999 untouched. Only a closing call
// writes the tip that was shown.
TEST(TipOfDay, ATipNeverShownKeepsNothing) {
  qvtest::TestApp();
  qvtest::ScopedXdgHome home;
  SettingsStore user(hkCurrentUser);
  Seed(user, {1, 999});
  { TTipOfDay tip(user); }
  EXPECT_EQ(user.OpenKey(kViewerRootKey, false)->ReadInteger("LastTip"), 999);
  TTipOfDay tip(user);
  // The kept 999 is held to 27 and wraps, so the dialog opens on tip 1.
  EXPECT_EQ(tip.CounterText(), "Tip 1 of 27");
  tip.reject();  // Escape keeps the tip shown, as OK does
  EXPECT_EQ(user.OpenKey(kViewerRootKey, false)->ReadInteger("LastTip"), 1);
}

// Every tip must be longer than 20 characters and must not name another system's desktop terms.
TEST(TipTexts, TwentySevenTipsNamingOnlyOurPrograms) {
  ASSERT_EQ(TipTexts().size(), kTipCount);
  for (const QString& t : TipTexts()) {
    EXPECT_GT(t.size(), 20) << t.toStdString();
    EXPECT_FALSE(t.contains("Windows ") || t.contains("Start Menu") || t.contains("OS/2"))
        << t.toStdString();
  }
  EXPECT_TRUE(TipTexts().first().contains("Welcome"));
  EXPECT_TRUE(TipTexts().last().contains("Show Tips on Startup"));
  // TipCounterText formats any number against the fixed count of 27.
  EXPECT_EQ(TipCounterText(3), "Tip 3 of 27");
}

}  // namespace
}  // namespace qv
