/*
 * Turns an EC image size and the [UpdateEC] settings into a write plan: the block size in bytes,
 * the block count rounded up, which blocks the protect mask skips, how many blocks remain to write
 * and which of them is the highest. The plan is zeroed first, so a block past the mask's bit count
 * is never skipped, whether or not -ec_crisis is given.
 */
#include "firmware/components/ec_block_plan.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"

namespace {

BOOLEAN PlanEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("BuildEcBlockPlan", Reason);
  return Result;
}

}  // namespace

BOOLEAN BuildEcBlockPlan(UINT32 EcSize, EcBlockPlan *Plan) {
  TraceEnter("BuildEcBlockPlan");
  if (Plan == NULL) return PlanEnd(FALSE, u"Input buffer is NULL");
  ZeroBuffer(Plan, sizeof(*Plan));
  const IniUpdateEcSettings &Settings = IniSettings.UpdateEC;
  Plan->BlockSize = static_cast<UINT32>(Settings.EC_BlockSize) * 1024;
  if (Plan->BlockSize == 0) return PlanEnd(FALSE, u"EC block size is 0");
  // Rounded up: a 30001h-byte image with 64 KiB blocks gives 4 blocks, and an empty image gives 0.
  const UINT32 Count = EcSize / Plan->BlockSize + (EcSize % Plan->BlockSize != 0 ? 1 : 0);
  if (Count > MAX_EC_BLOCKS) return PlanEnd(FALSE, u"Too many EC blocks");
  Plan->BlockCount = static_cast<UINT8>(Count);

  if (Settings.EnableECProtectMask != 0) {
    const UINT32 Bits = Settings.ProtectMaskBitCount < Count ? Settings.ProtectMaskBitCount : Count;
    // A set bit keeps its block; -ec_crisis writes exactly those blocks.
    const UINT8 Crisis = IsCommandFlagSet(CMD_EC_CRISIS) != 0;
    for (UINT32 i = 0; i < Bits; ++i) {
      // Bit i is bit i mod 8 of mask byte i/8, so block 10 reads bit 2 of MaskByte[1].
      const UINT8 Bit = (Settings.MaskByte[i / 8] >> (i % 8)) & 1;
      Plan->Skip[i] = Crisis ? !Bit : Bit;
    }
  }
  for (UINT32 i = 0; i < Count; ++i) {
    if (Plan->Skip[i]) continue;
    // LastIndex stays 0 when every block is skipped; only WriteCount 0 tells that case apart from
    // a lone block 0.
    Plan->LastIndex = static_cast<UINT8>(i);
    ++Plan->WriteCount;
  }
  return PlanEnd(TRUE, NULL);
}
