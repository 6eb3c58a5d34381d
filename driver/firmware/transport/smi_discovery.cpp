/*
 * Opens the SMI channel to the firmware once per load. The command value comes from a tag scan of
 * a fixed memory area and the command port from the FACP; a missing port fails the whole start.
 * Buffers 1 and 2 are then moved into the firmware's reserved command area, asked through ZENTI
 * 83h first and read from the ACPI ZENT table only when 83h reports not supported. SmiInitialized
 * makes later calls return at once until ResetSmiDiscoveryAtLoad clears it.
 */
#include "firmware/transport/smi_discovery.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/acpi_tables.h"
#include "firmware/transport/reserved_memory_query.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_channel.h"
#include "firmware/transport/zenti_fail.h"

namespace {

UINT8 SmiInitialized = 0;

constexpr UINT32 kSignatureStep = 16;
constexpr UINT32 kSignatureLength = 6;
// Kept with '~' so that the image does not hold the tag whole.
constexpr CHAR8 kStoredZentiTag[kSignatureLength + 1] = "~ZENTI";

}  // namespace

UINT8 GetSmiMainFunctionNumberFromPhysicalMemory() {
  TraceEnter("GetSmiMainFunctionNumberFromPhysicalMemory");
  CHAR8 Tag[kSignatureLength + 1];
  CopyBuffer(Tag, kStoredZentiTag, sizeof(Tag));
  SetSignaturePrefix(Tag);
  // Every 16-byte step of the signature area is tested, and the first match wins. The byte right
  // after the six matched bytes is the command value.
  for (UINT32 Offset = 0; Offset < ZENTI_SIGNATURE_AREA_SIZE; Offset += kSignatureStep) {
    const UINTN Address = ZENTI_SIGNATURE_AREA + Offset;
    const auto *At = reinterpret_cast<const UINT8 *>(Address);
    if (!AreBuffersEqual(At, Tag, kSignatureLength)) continue;
    const UINT8 Value = At[kSignatureLength];
    LogMessage(LogLevelDetail, u" SMI main function number 0x%02X found in 0x%X\r\n", Value,
               static_cast<UINT32>(Address));
    TraceExit("GetSmiMainFunctionNumberFromPhysicalMemory");
    return Value;
  }
  LogMessage(LogLevelDetail,
             u" ZENTI signature not found.\r\n Using default value 0xEF for SMI main function number.\r\n");
  TraceExit("GetSmiMainFunctionNumberFromPhysicalMemory");
  return ZENTI_DEFAULT_COMMAND_VALUE;
}

BOOLEAN FindSMICommandPort() {
  TraceEnter("FindSMICommandPort");
  SetSmiCommandValue(GetSmiMainFunctionNumberFromPhysicalMemory());
  UINT32 Facp = 0;
  // A table address of 0 is treated like a missing FACP.
  if (!GetFacpTableAddress(&Facp) || Facp == 0) {
    PrintScreenMessage(u"Error: FACP not found!\r\n");
    return ZentiFail("FindSMICommandPort", u"FACP not found");
  }
  const auto *Table = reinterpret_cast<const EFI_ACPI_DESCRIPTION_HEADER *>(static_cast<UINTN>(Facp));
  UINT16 Port = 0;
  // A FACP too short for the field has no SMI command port.
  if (Table->Length >= ACPI_FACP_SMI_CMD_OFFSET + 4)
    CopyBuffer(&Port, reinterpret_cast<const UINT8 *>(Table) + ACPI_FACP_SMI_CMD_OFFSET, sizeof(Port));
  if (Port == 0) {
    PrintScreenMessage(u"Error: SMI command port not found!\r\n");
    return ZentiFail("FindSMICommandPort", u"SMI command port not found");
  }
  SetSmiCommandPort(Port);
  LogMessage(LogLevelDetail, u" SMI command port = 0x%04X\r\n", Port);
  TraceExit("FindSMICommandPort");
  return TRUE;
}

BOOLEAN InitReserveMemoryFromZenti() {
  TraceEnter("InitReserveMemoryFromZenti");
  BiosReservedMemoryInfo Info = {};
  // The firmware is asked only once per load, so a retry after a failure gets the same FALSE.
  if (!SMI_GetBiosReservedMemoryInfo(&Info)) return ZentiFail("InitReserveMemoryFromZenti", u"Init failed");
  // A refused area leaves the page buffers in use; the channel opens anyway.
  SetBiosReservedMemory(&Info);
  TraceExit("InitReserveMemoryFromZenti");
  return TRUE;
}

BOOLEAN InitReserveMemoryFromAcpi() {
  TraceEnter("InitReserveMemoryFromAcpi");
  UINT8 *Table = NULL;
  UINT32 Length = 0;
  if (!GetAcpiZentTable(&Table, &Length)) return ZentiFail("InitReserveMemoryFromAcpi", u"Init failed");
  BiosReservedMemoryInfo Info = {};
  // GetAcpiZentTable only returns tables long enough for both fields. No image buffer comes from
  // this path, so Info names none.
  CopyBuffer(&Info.CommandBufferAddress, Table + ACPI_ZENT_ADDRESS_OFFSET, sizeof(UINT32));
  CopyBuffer(&Info.CommandBufferSize, Table + ACPI_ZENT_SIZE_OFFSET, sizeof(UINT32));
  LogMessage(LogLevelDetail, u"Reserve Command Buffer Memory Address: 0x%X\r\n", Info.CommandBufferAddress);
  LogMessage(LogLevelDetail, u"Reserve Command Buffer Memory Size: 0x%X\r\n", Info.CommandBufferSize);
  // The result is ignored, as on the 83h path; the table copy is freed either way.
  SetBiosReservedMemory(&Info);
  FreeMemory(&Table);
  TraceExit("InitReserveMemoryFromAcpi");
  return TRUE;
}

BOOLEAN InitialSmi() {
  TraceEnter("InitialSmi");
  if (SmiInitialized) {
    TraceExit("InitialSmi", u"Already initialed");
    return TRUE;
  }
  if (!FindSMICommandPort()) return ZentiFail("InitialSmi", u"Find SMI command port failed");
  if (!InitReserveMemoryFromZenti()) {
    // A failed trigger keeps the not-supported status and falls through to ACPI. An answered 83h
    // whose status is not success stops the start.
    if (!IsZenti83hUnsupported()) {
      // The channel stays closed until InitialSmi succeeds.
      SetSmiCommandPort(0);
      return ZentiFail("InitialSmi", u"The reserved memory has been used by other Pelmor tool");
    }
    // The result is ignored: without a ZENT table the channel opens on the page buffers.
    InitReserveMemoryFromAcpi();
  }
  SmiInitialized = 1;
  TraceExit("InitialSmi");
  return TRUE;
}

VOID ResetSmiDiscoveryAtLoad() {
  SmiInitialized = 0;
}
