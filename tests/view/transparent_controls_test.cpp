// The transparent companions start transparent and can be made opaque.
#include <gtest/gtest.h>

#include "image/view/transparent_controls.h"
#include "view_test_support.h"

namespace {

TEST(TransparentControls, TransparentFromConstructionAndSwitchable) {
  qvtest::App();
  qv::TPGLabel label;
  qv::TPGPanel panel;
  EXPECT_TRUE(label.Transparent());
  EXPECT_FALSE(label.autoFillBackground());
  EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
  label.SetTransparent(false);
  EXPECT_TRUE(label.autoFillBackground());
  EXPECT_FALSE(label.testAttribute(Qt::WA_TranslucentBackground));
}

}  // namespace
