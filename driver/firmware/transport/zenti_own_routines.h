// The functions with a fixed low-level routine of their own: each loads its
// registers, raises the soft SMI through InvokeZentiSmi and returns AL (FFh,
// with no SMI, while the channel is closed). The caller copies its records
// into the physical buffers first and passes their physical addresses.
//
// RepeatZentiCall is the retry rule of their callers: any status but 00h is
// tried again, except that 15h stops on 29h, 21h on EFh, and 14h retries a
// 2Ah answer once per driver load. 48h and 4Ch are called once, without it.
#pragma once

#include "firmware/transport/smi_buffers.h"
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

// One try of an own-routine call: copy the request into the physical buffers
// (again on every try) and raise the SMI through the routine, storing AL in
// *Status. FALSE when a copy failed: no SMI was raised.
typedef BOOLEAN (*ZentiAttempt)(VOID *Context, UINT8 *Status);

// Runs Attempt up to GetSmiAttemptCount times by the rule of Function and
// returns the last status: FFh when a copy failed or the channel is closed.
UINT8 RepeatZentiCall(UINT8 Function, ZentiAttempt Attempt, VOID *Context);

// The same with a callable: BOOLEAN Attempt(UINT8 *Status).
template <typename Callable>
UINT8 RepeatZentiCall(UINT8 Function, Callable &Attempt) {
  return RepeatZentiCall(
      Function, [](VOID *Context, UINT8 *Status) -> BOOLEAN { return (*static_cast<Callable *>(Context))(Status); },
      &Attempt);
}

// The same for a routine that takes one record in buffer 1: Data is copied in
// again on every try, then Raise(PhysicalAddress) raises the SMI and returns
// AL. *Physical (when given) keeps where the copies went, as they go.
template <typename Routine>
UINT8 RepeatZentiCallWithBuffer1(UINT8 Function, const VOID *Data, UINT32 Size, UINT32 *Physical, Routine Raise) {
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    UINT32 TryAddress = 0;
    UINT32 *Address = Physical != NULL ? Physical : &TryAddress;
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, Data, Size, Address)) return FALSE;
    *Status = Raise(*Address);
    return TRUE;
  };
  return RepeatZentiCall(Function, Attempt);
}
