// The override command a capsule-mode run reads from its variable: UTF-16
// text split at blanks, each token applied.
#include <cstring>
#include <vector>

#include "control/command_line/override_command.h"
#include "control/run/run_start.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  // A variable's contents, in a buffer of exactly its size.
  std::vector<CHAR16> Text((Size + 1) / 2);
  if (Size != 0) std::memcpy(Text.data(), Data, Size);
  ClearOptionsOfEarlierRun();
  LoadOverrideCommand(Text.data(), static_cast<UINT32>(Size));
  return 0;
}
