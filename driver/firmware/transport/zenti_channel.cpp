/*
 * Holds the channel's two values, the command value (EFh at load) and the port (0 at load).
 * Discovery sets them, register loading reads them, and a nonzero port means open.
 */
#include "firmware/transport/zenti_channel.h"

namespace {

UINT8 SmiCommandValue = ZENTI_DEFAULT_COMMAND_VALUE;
UINT16 SmiCommandPort = 0;

}  // namespace

UINT8 GetSmiCommandValue() { return SmiCommandValue; }
UINT16 GetSmiCommandPort() { return SmiCommandPort; }
VOID SetSmiCommandValue(UINT8 Value) { SmiCommandValue = Value; }
VOID SetSmiCommandPort(UINT16 Port) { SmiCommandPort = Port; }

BOOLEAN IsZentiChannelOpen() { return SmiCommandPort != 0; }

VOID ResetZentiChannelAtLoad() {
  SmiCommandValue = ZENTI_DEFAULT_COMMAND_VALUE;
  SmiCommandPort = 0;
}
