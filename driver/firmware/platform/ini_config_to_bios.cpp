/*
 * Sends the three pass-to-firmware tables from GetIniConfigForBios to the firmware with ZENTI 1Dh.
 * SMI_PassIniConfigToBios logs the head of each table, copies all three as one contiguous block
 * into SMI buffer 2, and builds a PassToBiosAddresses record of their physical addresses.
 * Zenti_1Dh then hands that record to the firmware in buffer 1 and turns the answered status into
 * TRUE or FALSE.
 */
#include "firmware/platform/ini_config_to_bios.h"

#include "control/config/platform_ini.h"
#include "base/log.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kIniConfigToBiosFunction = 0x1D;
// How much of each table the log shows.
constexpr UINT32 kLoggedTableBytes = 96;

constexpr const CHAR16 *kTableTitles[3] = {
    u"===== Section Table =====\r\n",
    u"===== Key Name Table =====\r\n",
    u"===== Value Table =====\r\n",
};

}  // namespace

BOOLEAN Zenti_1Dh(PassToBiosAddresses *Addresses, UINT8 *Status) {
  TraceEnter("Zenti_1Dh");
  if (Addresses == NULL) return ZentiFail("Zenti_1Dh", kZentiInputNull);
  ZentiBufferDescriptor Descriptor = {};
  // Half 0 of the descriptor carries the 12-byte address record, tied to ESI; this is how the
  // firmware learns where the tables lie.
  SetSmiBufferDesc(&Descriptor.Half[0], Addresses, sizeof(*Addresses), ZENTI_REGISTER_ESI);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(TRUE, kIniConfigToBiosFunction, 0, ZENTI_BUFFER1_ADDRESS, 0, &Descriptor, &Block))
    return ZentiFail("Zenti_1Dh", kZentiCallDriverFailed);
  const UINT8 Result = ZentiStatusOf(Block);
  // Written before the success test, so a caller sees the firmware's status even when it is not
  // 00h.
  if (Status != NULL) *Status = Result;
  if (Result != ZENTI_SUCCESS) return ZentiFail("Zenti_1Dh", kZentiNotSuccess);
  TraceExit("Zenti_1Dh");
  return TRUE;
}

BOOLEAN SMI_PassIniConfigToBios() {
  TraceEnter("SMI_PassIniConfigToBios");
  const CHAR8 *Tables = GetIniConfigForBios();
  for (UINT32 i = 0; i < 3; ++i) {
    if (i != 0) LogMessage(LogLevelDetail, u"\r\n");
    LogMessage(LogLevelDetail, kTableTitles[i]);
    // Table i starts i * PASS_TO_BIOS_TABLE_SIZE bytes into the block; only its first 96 bytes are
    // dumped.
    DumpHexData(Tables + i * PASS_TO_BIOS_TABLE_SIZE, kLoggedTableBytes);
  }
  // The tables travel in buffer 2 as one block; buffer 1 says where each lies.
  UINT32 Physical = 0;
  if (!CopyToPhysicalMemory(SMI_BUFFER_2, Tables, PASS_TO_BIOS_TABLES_SIZE, &Physical)) {
    LogMessage(LogLevelDetail, u"Copy data to ZENTI physical memory 2 failed.\r\n");
    return ZentiFail("SMI_PassIniConfigToBios", kZentiFailed);
  }
  // Each address is the block's physical base plus the table's offset in it, the same layout the
  // dump loop reads.
  PassToBiosAddresses Addresses = {Physical, Physical + PASS_TO_BIOS_TABLE_SIZE,
                                   Physical + 2 * PASS_TO_BIOS_TABLE_SIZE};
  if (!Zenti_1Dh(&Addresses, NULL)) return ZentiFail("SMI_PassIniConfigToBios", kZentiFailed);
  TraceExit("SMI_PassIniConfigToBios");
  return TRUE;
}
