// The functions with a fixed low-level routine of their own: each loads its
// registers, raises the soft SMI through InvokeZentiSmi and returns AL (FFh,
// with no SMI, while the channel is closed). The caller copies its records
// into the physical buffers first and passes their physical addresses.
//
// Their callers run them through RepeatZentiCall, by the function's row of
// the retry policy.
#pragma once

#include "firmware/transport/zenti_attempts.h"
#include "uefi/base.h"

UINT8 ZentiSmi_11h(UINT32 Buffer1Address, UINT32 Buffer2Address, UINT8 *BiosSwitch, UINT32 *ExtendSwitch);
UINT8 ZentiSmi_14h(UINT32 Address, UINT32 Size, UINT32 FlashAddress);
UINT8 ZentiSmi_15h(UINT32 Address, UINT32 Size, UINT32 FlashAddress);
UINT8 ZentiSmi_16h(UINT8 ClearCmos, UINT8 Action, UINT32 Address);
UINT8 ZentiSmi_19h(UINT32 Address);
UINT8 ZentiSmi_1Ah(UINT8 FirstByte, UINT8 SecondByte);
UINT8 ZentiSmi_1Bh(UINT32 Size, UINT32 Address, UINT32 FlashAddress);
UINT8 ZentiSmi_20h(UINT32 Address, UINT32 Size, UINT8 Action, UINT8 BlockIndex);
// *ReturnedCl: the CL the firmware returns.
UINT8 ZentiSmi_21h(UINT8 SizeCode, UINT32 Address, UINT8 *ReturnedCl);
UINT8 ZentiSmi_41h(UINT32 EcxAddress, UINT32 EdiAddress);
UINT8 ZentiSmi_42h(UINT8 Flag, UINT32 Size, UINT32 Address, UINT8 BlockNumber);
UINT8 ZentiSmi_43h(UINT32 Address);
UINT8 ZentiSmi_44h(UINT32 EsiAddress, UINT32 EdiAddress);
// *ReturnedCl: the CL the firmware returns.
UINT8 ZentiSmi_48h(UINT32 EsiAddress, UINT32 Size, UINT32 EdiAddress, UINT8 *ReturnedCl);
UINT8 ZentiSmi_49h(UINT32 Address);
// *AxCx: AX in bits 0-15 and CX in bits 16-31 after the call.
UINT8 ZentiSmi_4Ch(UINT32 Address, UINT32 Size, UINT32 Mode, UINT32 *AxCx);
