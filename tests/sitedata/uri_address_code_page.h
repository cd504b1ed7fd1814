#pragma once

// Runs a test with the process code page switched (the address examples are written for
// windows-1252) and restores the previous code page and text mode afterwards.

#include <gtest/gtest.h>

#include <string>

#include "foundation/text_mode.h"

namespace velmora::test {

class CodePageTest : public ::testing::Test {
 protected:
  void UseCodePage(const char* name) { SetSystemCodePage(name); }
  void TearDown() override {
    SetSystemCodePage(saved_code_page_);
    SetTextMode(saved_mode_);
  }

 private:
  std::string saved_code_page_ = SystemCodePage();
  TextMode saved_mode_ = CurrentTextMode();
};

class Windows1252Test : public CodePageTest {
 protected:
  void SetUp() override { UseCodePage("windows-1252"); }
};

class Utf8Test : public CodePageTest {
 protected:
  void SetUp() override { UseCodePage("UTF-8"); }
};

}  // namespace velmora::test
