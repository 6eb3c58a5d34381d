// The shell-mode command line: the argument list the front end hands over
// (the input split at NUL bytes, after the front end's own name), the log
// pre-pass, then every option as the run parses it and the command filter.
// The image file name and the joined command text stay terminated inside
// their buffers, and what the options allocated goes with EndProgram's
// releases.
#include <string>
#include <vector>

#include "control/command_line/argument_parser.h"
#include "control/command_line/command_filter.h"
#include "control/command_line/option_values.h"
#include "control/config/override_variables.h"
#include "control/files/command_line.h"
#include "control/options/log_options.h"
#include "control/run/run_start.h"
#include "firmware/components/customize_data.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  // The parser keeps one copy of the command line for the driver's life,
  // replacing the earlier run's: keep one before counting.
  fuzz::Driver();
  if (GetSavedCommandLine(nullptr) == nullptr) SaveCommandLine(u"");
  fuzz::MemoryBalance Balance;
  std::vector<std::u16string> Words = fuzz::SplitWords16(Data, Size, 64);
  Words.insert(Words.begin(), u"TrevokFlash.efi");
  std::vector<CHAR16 *> List;
  for (std::u16string &Word : Words) List.push_back(Word.data());

  SetCommandLineArgument(static_cast<INT32>(List.size()), List.data());
  ClearOptionsOfEarlierRun();
  ProcessDebugArgument();
  ResetCustomizeDataList();
  static CHAR16 FileName[IMAGE_FILE_NAME_CHARS + 8];
  static CHAR16 CommandText[COMMAND_TEXT_CHARS + 8];
  // Zeroed as the run zeroes them, with a guard behind each.
  for (size_t i = 0; i < IMAGE_FILE_NAME_CHARS + 8; ++i) FileName[i] = i < IMAGE_FILE_NAME_CHARS ? 0 : 0x5A5A;
  for (size_t i = 0; i < COMMAND_TEXT_CHARS + 8; ++i) CommandText[i] = i < COMMAND_TEXT_CHARS ? 0 : 0x5A5A;
  if (ProcessArgument(FileName, CommandText)) {
    FUZZ_CHECK(fuzz::IsTerminated(FileName, IMAGE_FILE_NAME_CHARS));
    FUZZ_CHECK(fuzz::IsTerminated(CommandText, COMMAND_TEXT_CHARS));
    CheckArgumentWithCommandFilter(CommandText);
  }
  for (size_t i = IMAGE_FILE_NAME_CHARS; i < IMAGE_FILE_NAME_CHARS + 8; ++i) FUZZ_CHECK_EQ(FileName[i], 0x5A5A);
  for (size_t i = COMMAND_TEXT_CHARS; i < COMMAND_TEXT_CHARS + 8; ++i) FUZZ_CHECK_EQ(CommandText[i], 0x5A5A);

  ClearCommandPasswords();
  FreeCustomizeData();
  SetCommandLineArgument(0, nullptr);
  return 0;
}
