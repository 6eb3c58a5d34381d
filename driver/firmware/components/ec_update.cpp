/*
 * Sends the kept EC image to the firmware, either whole in one SMI_WriteEc call or block by block
 * following the plan from BuildEcBlockPlan. The block path runs the before-EC-write hook, prints
 * start, progress and end lines, and feeds the capsule progress with the bytes reached so far.
 */
#include "firmware/components/ec_update.h"

#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "control/config/ini_settings.h"
#include "control/output/capsule_progress.h"
#include "firmware/components/ec_block_plan.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_write.h"
#include "firmware/platform/hook_points.h"

namespace {

constexpr const CHAR16 *kStartText = u"\r\n                           Start EC Update\r\n";
constexpr const CHAR16 *kFailedText = u"\r                           Update EC failed!\r\n";
constexpr const CHAR16 *kDoneText = u"\r\n                           Update EC completed.\r\n";
constexpr const CHAR16 *kProgressLine = u"\r                           Updating EC %3d%%";

BOOLEAN BlocksEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("WriteEcBlockByBlock", Reason);
  return Result;
}

BOOLEAN BlocksFailed(const CHAR16 *Reason) {
  PrintScreenMessage(kFailedText);
  return BlocksEnd(FALSE, Reason);
}

}  // namespace

// The whole image goes as block 0, with the block size set to the image size, and is marked last
// so SMI_WriteEc may attach the last-write action to it.
BOOLEAN WriteEcSingleBlock(UINT32 EcSize) { return SMI_WriteEc(0, EcSize, 1); }

BOOLEAN WriteEcBlockByBlock(UINT32 EcSize) {
  TraceEnter("WriteEcBlockByBlock");
  SMI_ApHookPoint(HOOK_BEFORE_WRITE_EC);
  EcBlockPlan Plan;
  if (!BuildEcBlockPlan(EcSize, &Plan)) return BlocksFailed(u"Invalid EC block plan");
  // An update that would write nothing is no update.
  if (Plan.WriteCount == 0) return BlocksFailed(u"No EC block to write");

  PrintScreenMessage(kStartText);
  LogMessage(LogLevelDetail, u" Total update block: %d\r\n", Plan.BlockCount);
  const BOOLEAN ShowProgress = IniSettings.UI.ShowEcUpdateProgress != 0;
  // Once set, LastBlock stays 1, but only the write at LastIndex carries it, since no block after
  // LastIndex is written.
  UINT8 LastBlock = 0;
  for (UINT32 i = 0; i < Plan.BlockCount; ++i) {
    if (ShowProgress) PrintScreenMessage(kProgressLine, CalculatePercentage(i, Plan.BlockCount));
    // Progress counts the bytes before block i, skipped blocks included; the end value is the
    // image size, not BlockCount x BlockSize.
    UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_EC, i * Plan.BlockSize);
    if (i >= Plan.LastIndex) LastBlock = 1;
    if (Plan.Skip[i]) continue;
    if (!SMI_WriteEc(static_cast<UINT8>(i), Plan.BlockSize, LastBlock)) return BlocksFailed(u"Write EC failed");
  }
  if (ShowProgress) PrintScreenMessage(kProgressLine, 100);
  UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_EC, EcSize);
  PrintScreenMessage(kDoneText);
  return BlocksEnd(TRUE, NULL);
}

BOOLEAN UpdateEc(UINT8 SingleCall) {
  TraceEnter("UpdateEc");
  const UINT32 Size = GetEcDataSize();
  if (GetEcDataBuffer() == NULL || Size == 0) {
    TraceExit("UpdateEc", u"No EC data");
    return FALSE;
  }
  // Only a SingleCall of exactly 1 chooses the one-call path; 0 or any other value goes block by
  // block.
  const BOOLEAN Result = SingleCall == 1 ? WriteEcSingleBlock(Size) : WriteEcBlockByBlock(Size);
  TraceExit("UpdateEc", Result ? NULL : u"Update EC failed");
  return Result;
}
