// One application object for all window tests, always on the offscreen platform (also while
// CTest lists the tests, when no display may exist).

#include <gtest/gtest.h>

#include "ui/velmora_application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  velmora::TVelmoraApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
