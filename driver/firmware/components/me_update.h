// ME updates: the native ME image of "-nativeme:" through the firmware
// (ZENTI 32h), and the OEM ME image of [UpdateOEMME] through Intel's tool.
#pragma once

#include "uefi/base.h"

// The file of "-nativeme:".
BOOLEAN UpdateNativeMeInCommandLine();
// TRUE, touching nothing, when [UpdateOEMME] MEFileName is empty.
BOOLEAN UpdateOemMe();

// The images of a capsule through the firmware: native ME with the OEM ID
// (a GUID), and the ME sub-regions. With PauseOnFailure a failing write asks
// for a key before it returns.
BOOLEAN UpdateNativeMe(const UINT8 *Data, UINT32 Size, const EFI_GUID *OemId, UINT8 PauseOnFailure);
BOOLEAN UpdateIsh(const UINT8 *Data, UINT32 Size, UINT8 PauseOnFailure);
BOOLEAN UpdatePdt(const UINT8 *Data, UINT32 Size, UINT8 PauseOnFailure);
BOOLEAN UpdateIom(const UINT8 *Data, UINT32 Size, UINT8 PauseOnFailure);
BOOLEAN UpdateMgphy(const UINT8 *Data, UINT32 Size, UINT8 PauseOnFailure);
BOOLEAN UpdateTbt(const UINT8 *Data, UINT32 Size, UINT8 PauseOnFailure);
BOOLEAN UpdateRetimer(const UINT8 *Data, UINT32 Size, UINT16 RetimerWord, UINT8 RetimerByte, UINT8 PauseOnFailure);
