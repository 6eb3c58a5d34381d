/*
 * Writes one block of the kept EC image through ZENTI 20h. SMI_WriteEc cuts the block from the
 * kept image into a fresh zeroed buffer and adds an action for the last block when the platform
 * asks for one. Zenti_20h then hands the block to the firmware in buffer 1 with its size, block
 * index and action.
 */
#include "firmware/components/ec_write.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/ini_settings.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/platform/common_flash_answer.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kEcWriteFunction = 0x20;
constexpr UINT8 kEcActionShutdown = 5;
constexpr UINT8 kEcActionReboot = 1;
constexpr UINT32 kDumpedBytes = 32;

}  // namespace

BOOLEAN GetEcWriteLastAction(UINT8 *Action) {
  // An action is set only when [UpdateEC] Action_20h is 1, common flash is active and the vendor
  // rules take it from the completion setting; otherwise Action is left untouched.
  if (Action == NULL || IniSettings.UpdateEC.Action_20h != 1 || !IsCommonFlashActive() ||
      !PlatformVendorRules().EcLastActionFromCompletion)
    return FALSE;
  switch (GetCompleteAction()) {
    case COMPLETE_ACTION_SHUTDOWN: *Action = kEcActionShutdown; break;
    case COMPLETE_ACTION_REBOOT: *Action = kEcActionReboot; break;
    default: *Action = 0; break;
  }
  LogMessage(LogLevelDetail, u"Set 20h |Actn| %d\r\n", *Action);
  return TRUE;
}

BOOLEAN Zenti_20h(const EcWriteRequest *Request, UINT8 *Status) {
  TraceEnter("Zenti_20h");
  if (Request == NULL || Request->Data == NULL) return ZentiFail("Zenti_20h", kZentiInputNull);
  LogMessage(LogLevelDetail, u" Size 0x%X\r\n Offset %d\r\n Action 0x%2X\r\n", Request->Size, Request->BlockIndex,
             Request->Action);
  const UINT8 Answer = RepeatZentiCallWithBuffer1(kEcWriteFunction, Request->Data, Request->Size, NULL, [&](UINT32 Address) {
    return ZentiSmi_20h(Address, Request->Size, Request->Action, Request->BlockIndex);
  });
  // Status is optional, and the answer is stored before it is judged.
  if (Status != NULL) *Status = Answer;
  if (Answer != ZENTI_SUCCESS) return ZentiFail("Zenti_20h", kZentiNotSuccess);
  TraceExit("Zenti_20h");
  return TRUE;
}

BOOLEAN SMI_WriteEc(UINT8 Index, UINT32 BlockSize, UINT8 LastBlock) {
  TraceEnter("SMI_WriteEc");
  UINT8 Action = 0;
  // A FALSE from GetEcWriteLastAction leaves Action at 0.
  if (LastBlock) GetEcWriteLastAction(&Action);
  const UINT8 *Image = GetEcDataBuffer();
  // Computed in 64 bits so Index x BlockSize cannot wrap; a start at or past the image's end
  // fails.
  const UINT64 Start = static_cast<UINT64>(Index) * BlockSize;
  if (Image == NULL || BlockSize == 0 || Start >= GetEcDataSize()) return ZentiFail("SMI_WriteEc", kZentiInputNull);
  UINT8 *Block = static_cast<UINT8 *>(AllocateZeroMemory(BlockSize));
  if (Block == NULL) return ZentiFail("SMI_WriteEc", u"Allocate memory failed");
  // The last block of an image that is not a multiple of the block size
  // goes out whole, zeros after the image's end.
  const UINT64 Left = GetEcDataSize() - Start;
  // Example: a 28000h-byte image with 10000h-byte blocks at index 2 starts at 20000h, copies 8000h
  // bytes and sends 8000h zeros after them.
  CopyBuffer(Block, Image + Start, static_cast<UINT32>(Left < BlockSize ? Left : BlockSize));

  LogMessage(LogLevelDetail, u"===== EC Data (%d)=====\r\n", Index);
  DumpHexData(Block, BlockSize < kDumpedBytes ? BlockSize : kDumpedBytes);
  const EcWriteRequest Request = {Block, BlockSize, Index, Action};
  const BOOLEAN Written = Zenti_20h(&Request, NULL);
  // The block buffer is released whether or not the write succeeded.
  FreeMemory(&Block);
  if (!Written) return ZentiFail("SMI_WriteEc", kZentiFailed);
  TraceExit("SMI_WriteEc");
  return TRUE;
}
