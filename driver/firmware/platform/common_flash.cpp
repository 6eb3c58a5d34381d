/*
 * Gathers the power state and the current and new BIOS versions and model names, encodes them as
 * tagged items for buffer 1, and turns the [CommonFlash] switch string into a NUL-separated word
 * list for buffer 2. Both go to the firmware through ZENTI 44h with retries. FuncCommonFlash
 * drives the whole path: it fills CommonFlashValues, sizes the list from the text and calls
 * Zenti_44h. Only when the firmware answered 00h and the answer could be read back does it hand
 * that answer to SetCommonFlashAnswer.
 */
#include "firmware/platform/common_flash.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "control/checks/platform_check.h"
#include "control/config/ini_settings.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"

namespace {

constexpr UINT8 kItemEnd = 0xFF;
constexpr UINT8 kListEnd = 0xFF;

enum CommonFlashTag : UINT8 {
  TagAc = 1,
  TagBatteryPresent,
  TagBatteryPercent,
  TagCurrentVersion,
  TagNewVersion,
  TagCurrentModelName,
  TagNewModelName,
};

// Low bytes of the characters up to the first NUL, at most Width.
VOID FillField(CHAR8 *Field, UINT32 Width, const CHAR16 *Text) {
  // A text that fills the whole width leaves the field without a NUL, which is why
  // RequestWriter::Text also stops at Width; only the low byte of each UTF-16 character is kept.
  for (UINT32 Index = 0; Index < Width && Text[Index] != 0; ++Index) Field[Index] = static_cast<CHAR8>(Text[Index]);
}

// Appends tag, bytes and FFh. The seven items take at most 817 bytes.
struct RequestWriter {
  UINT8 *Out;
  UINT32 Length;
  // There is no bound check: Length + Size + 2 must fit in Out, and the field widths used here
  // keep the total inside the request.
  VOID Item(UINT8 Tag, const VOID *Data, UINT32 Size) {
    Out[Length++] = Tag;
    CopyBuffer(Out + Length, Data, Size);
    Length += Size;
    Out[Length++] = kItemEnd;
  }
  VOID Text(UINT8 Tag, const CHAR8 *Field, UINT32 Width) {
    UINT32 Size = 0;
    while (Size < Width && Field[Size] != 0) ++Size;
    Item(Tag, Field, Size);
  }
};

BOOLEAN IsWordSeparator(CHAR8 Char) { return Char == ' ' || Char == '\t'; }

}  // namespace

UINT32 EncodeCommonFlashRequest(const CommonFlashValues *Values, UINT8 (&Request)[COMMON_FLASH_REQUEST_SIZE]) {
  // Zeroing first is what leaves zeros after the last item, since Zenti_44h sends all 1024 bytes
  // rather than the returned length.
  ZeroBuffer(Request, sizeof(Request));
  RequestWriter Writer = {Request, 0};
  Writer.Item(TagAc, &Values->AcPresent, 1);
  Writer.Item(TagBatteryPresent, &Values->BatteryPresent, 1);
  Writer.Item(TagBatteryPercent, &Values->BatteryPercent, 1);
  Writer.Text(TagCurrentVersion, Values->CurrentVersion, COMMON_FLASH_VERSION_SIZE);
  Writer.Text(TagNewVersion, Values->NewVersion, COMMON_FLASH_VERSION_SIZE);
  Writer.Text(TagCurrentModelName, Values->CurrentModelName, COMMON_FLASH_MODEL_SIZE);
  Writer.Text(TagNewModelName, Values->NewModelName, COMMON_FLASH_MODEL_SIZE);
  return Writer.Length;
}

UINT32 BuildCommonFlashSwitchList(const CHAR8 *Switches, UINT8 *List) {
  UINT32 Length = 0;
  BOOLEAN InWord = FALSE;
  // A NULL or empty string yields just the FFh, length 1; leading or repeated blanks and tabs add
  // no empty words, so " a  bc" gives 'a',0,'b','c',0,FFh, length 6.
  for (const CHAR8 *Scan = Switches; Scan != NULL && *Scan != 0; ++Scan) {
    if (IsWordSeparator(*Scan)) {
      if (InWord) List[Length++] = 0;
      InWord = FALSE;
      continue;
    }
    List[Length++] = static_cast<UINT8>(*Scan);
    InWord = TRUE;
  }
  // A last word with no blank after it still gets its NUL; this byte plus the FFh is why the list
  // can need the text's length + 2.
  if (InWord) List[Length++] = 0;
  List[Length++] = kListEnd;
  return Length;
}

BOOLEAN Zenti_44h(const CommonFlashValues *Values, const UINT8 *SwitchList, UINT32 ListLength,
                  CommonFlashAnswer *Answer) {
  TraceEnter("Zenti_44h");
  UINT8 Request[COMMON_FLASH_REQUEST_SIZE];
  EncodeCommonFlashRequest(Values, Request);
  // Kept outside the attempt so that the answer can be read back from the buffer 2 address of the
  // last attempt.
  UINT32 ListAddress = 0;
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    UINT32 RequestAddress = 0;
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, Request, sizeof(Request), &RequestAddress) ||
        !CopyToPhysicalMemory(SMI_BUFFER_2, SwitchList, ListLength, &ListAddress))
      return FALSE;
    *Status = ZentiSmi_44h(RequestAddress, ListAddress);
    return TRUE;
  };
  CommonFlashAnswer Answered = {};
  const UINT8 Status = RepeatZentiCall(0x44, Attempt);
  // The answer is read from the start of buffer 2, where the switch list was sent; on a failing
  // status or read, *Answer is left untouched.
  if (Status != ZENTI_SUCCESS || !CopyFromPhysicalMemory(ListAddress, sizeof(Answered), &Answered)) {
    TraceExit("Zenti_44h", u"BIOS return not success");
    return FALSE;
  }
  if (Answer != NULL) *Answer = Answered;
  TraceExit("Zenti_44h");
  return TRUE;
}

BOOLEAN FuncCommonFlash() {
  TraceEnter("FuncCommonFlash");
  CommonFlashValues Values = {};
  PowerStatus Power = {};
  GetPowerStatus(&Power);
  // Only a reported value of exactly 1 counts as present.
  Values.AcPresent = Power.AcPresent == 1 ? 1 : 0;
  Values.BatteryPresent = Power.BatteryPresent == 1 ? 1 : 0;
  Values.BatteryPercent = Power.BatteryPresent == 1 ? Power.DcLife : 0;
  // Both records hold 1 KB; kept off the stack.
  static PlatformInfo Board;
  static ImagePlatformInfo Image;
  // Board is zeroed before each query, so fields the query leaves unset go out as empty texts.
  ZeroBuffer(&Board, sizeof(Board));
  SMI_GetPlatformInfo(&Board);
  GetImagePlatformInfo(&Image);
  FillField(Values.CurrentVersion, COMMON_FLASH_VERSION_SIZE, Board.Version);
  FillField(Values.CurrentModelName, COMMON_FLASH_MODEL_SIZE, Board.ModelName);
  FillField(Values.NewVersion, COMMON_FLASH_VERSION_SIZE, Image.Version);
  FillField(Values.NewModelName, COMMON_FLASH_MODEL_SIZE, Image.ModelName);

  const CHAR8 *Switches = IniSettings.CommonFlash.SwitchString;
  // Sized as BuildCommonFlashSwitchList requires: the text's length + 2.
  auto *List = static_cast<UINT8 *>(AllocateZeroMemory(GetAsciiStringLength(Switches) + 2));
  if (List == NULL) {
    TraceExit("FuncCommonFlash", u"Allocate memory failed");
    return FALSE;
  }
  const UINT32 ListLength = BuildCommonFlashSwitchList(Switches, List);
  CommonFlashAnswer Answer = {};
  const BOOLEAN Answered = Zenti_44h(&Values, List, ListLength, &Answer);
  FreeMemory(&List);
  // Without an answer the driver's own checks apply and nothing is refused.
  if (Answered) SetCommonFlashAnswer(&Answer);
  TraceExit("FuncCommonFlash");
  return TRUE;
}
