// The state of the ZENTI channel: the SMI command value and port that
// opening the channel found. Opening sets it; every call reads it.
#pragma once

#include "uefi/base.h"

inline constexpr UINT8 ZENTI_DEFAULT_COMMAND_VALUE = 0xEF;

// The value written to the port (EFh at load) and the port (0 at load:
// channel closed).
UINT8 GetSmiCommandValue();
UINT16 GetSmiCommandPort();
VOID SetSmiCommandValue(UINT8 Value);
// Port 0 closes the channel.
VOID SetSmiCommandPort(UINT16 Port);

// The channel is open once the SMI command port is known; until then no soft
// SMI is raised.
BOOLEAN IsZentiChannelOpen();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetZentiChannelAtLoad();
