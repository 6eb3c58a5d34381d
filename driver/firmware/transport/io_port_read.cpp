/*
 * Reads one value of 1, 2 or 4 bytes from an I/O port into a 32-bit output and logs the port and
 * width; a NULL output or any other width fails without reading.
 */
#include "firmware/transport/io_port_read.h"

#include "base/log.h"
#include "uefi/io.h"

BOOLEAN ReadIoValue(UINT16 Port, UINT8 Width, UINT32 *Value) {
  TraceEnter("ReadIoValue");
  if (Value == NULL) {
    TraceExit("ReadIoValue", u"Buffer for output is NULL");
    return FALSE;
  }
  LogMessage(LogLevelDetail, u" Port(0x%04X) Width(%d)\r\n", Port, Width);
  // A 1- or 2-byte read is widened into the UINT32, so its upper bytes come out zero.
  switch (Width) {
    case 1:
      *Value = IoRead8(Port);
      break;
    case 2:
      *Value = IoRead16(Port);
      break;
    case 4:
      *Value = IoRead32(Port);
      break;
    default:
      TraceExit("ReadIoValue", u"Input data size not support");
      return FALSE;
  }
  TraceExit("ReadIoValue");
  return TRUE;
}
