// A simulated platform for one test and the front end's argument list.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "control/command_line/command_table.h"
#include "control/files/command_line.h"
#include "sim/uefi/failure.h"
#include "sim/uefi/platform.h"
#include "uefi/globals.h"

namespace command_line_test {

class DriverFixture : public ::testing::Test {
 protected:
  DriverFixture() {
    sim::SetFailureHandler([](const std::string &message) { ADD_FAILURE() << message; });
    UefiLibInitialize(&imageHandle_, platform_.SystemTable());
  }
  ~DriverFixture() override { sim::SetFailureHandler(nullptr); }

  // Hands the arguments over as the front end does, after its own name.
  void SetArguments(const std::vector<std::u16string> &arguments) {
    text_ = arguments;
    text_.insert(text_.begin(), u"TrevokFlash.efi");
    list_.clear();
    for (std::u16string &argument : text_) list_.push_back(argument.data());
    SetCommandLineArgument(static_cast<INT32>(list_.size()), list_.data());
  }

  std::string Console() { return platform_.Console().Transcript(); }

  sim::Platform platform_;

 private:
  int imageHandle_ = 0;
  std::vector<std::u16string> text_;
  std::vector<CHAR16 *> list_;
};

// The options whose Given is 1 in the command table.
inline std::set<UINT8> GivenOptions() {
  std::set<UINT8> given;
  for (const CommandEntry *row = CommandTable; row->Id != CMD_END; ++row)
    if (row->Given == 1) given.insert(row->Id);
  return given;
}

// A driver text as UTF-8 for comparisons (ASCII only).
inline std::string Narrow(const CHAR16 *text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

}  // namespace command_line_test
