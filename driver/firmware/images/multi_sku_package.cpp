// The multi-SKU choice for this board: the board's model name from the
// firmware picks the capsule's image.
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/multi_sku_capsule.h"
#include "firmware/platform/platform_info.h"

VOID CheckAndSetMultiSkuPackage(UINT8 **Image, UINT32 *Size) {
  if (Image == NULL || *Image == NULL || Size == NULL) return;
  if (!FindMultiSkuSignature(*Image, *Size, NULL)) {
    LogMessage(LogLevelDetail, u"Signature $MULTISC not find\n");
    return;
  }
  auto *Board = static_cast<PlatformInfo *>(AllocateZeroMemory(sizeof(PlatformInfo)));
  if (Board == NULL) return;
  UINT32 At = 0;
  UINT32 Length = 0;
  // The image stays as it is when the firmware gives no platform information or no entry matches
  // the board.
  if (!SMI_GetPlatformInfo(Board)) {
    LogMessage(LogLevelDetail, u"Can not get on-board platform information\n");
  } else if (FindMultiSkuImageForModel(*Image, *Size, Board->ModelName, &At, &Length)) {
    // The capsule is freed and replaced only when the copy is allocated. If the allocation fails,
    // the caller keeps the whole capsule.
    auto *Copy = static_cast<UINT8 *>(AllocateZeroMemory(Length));
    if (Copy != NULL) {
      CopyBuffer(Copy, *Image + At, Length);
      FreeMemory(Image);
      *Image = Copy;
      *Size = Length;
      LogMessage(LogLevelDetail, u"Get matched BIOS in mult-SKU capsule\n");
    }
  }
  // Board is freed on every path after its allocation.
  FreeMemory(&Board);
}
