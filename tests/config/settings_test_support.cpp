/*
 * Helpers for the settings tests: one reads a data file byte for byte from SETTINGS_TEST_DATA, the
 * other turns LF line ends into CR LF.
 */
#include "settings_test_support.h"

#include <fstream>
#include <sstream>

std::string ReadSettingsData(const char *Name) {
  std::ifstream File(std::string(SETTINGS_TEST_DATA) + "/" + Name, std::ios::binary);
  EXPECT_TRUE(File.good()) << Name;
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

std::string WithCrLf(const std::string &Text) {
  std::string Out;
  for (char C : Text) {
    // A CR is put before every LF without checking what came before it, so a CR LF already in the
    // text becomes CR CR LF.
    if (C == '\n') Out += '\r';
    Out += C;
  }
  return Out;
}
