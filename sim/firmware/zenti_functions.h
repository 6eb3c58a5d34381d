// The numbered ZENTI functions the simulated firmware serves, one handler
// each, and the table that hands them to the dispatcher. A new function is a
// new handler and a new row.
#pragma once

#include <cstdint>
#include <span>

#include "sim/firmware/call_context.h"
#include "sim/firmware/zenti_handler.h"

namespace sim {

struct ZentiFunctionRow {
  uint8_t function;
  FunctionHandler handler;
  const char *name;
};

std::span<const ZentiFunctionRow> ZentiFunctionTable();

uint8_t ReadVariableFunction(ZentiCallContext &context);          // 00h
uint8_t WriteVariableFunction(ZentiCallContext &context);         // 01h
uint8_t PlatformStatusFunction(ZentiCallContext &context);        // 10h
uint8_t PlatformInformationFunction(ZentiCallContext &context);   // 11h
uint8_t RomMapFunction(ZentiCallContext &context);                // 12h
uint8_t FlashPartFunction(ZentiCallContext &context);             // 13h
uint8_t ReadRomFunction(ZentiCallContext &context);               // 14h
uint8_t WriteRomFunction(ZentiCallContext &context);              // 15h
uint8_t FlashCompleteFunction(ZentiCallContext &context);         // 16h
uint8_t DescriptorMapFunction(ZentiCallContext &context);         // 17h
uint8_t ParameterWordsFunction(ZentiCallContext &context);        // 19h
uint8_t OemOdmCallFunction(ZentiCallContext &context);            // 1Ah
uint8_t ImageCheckFunction(ZentiCallContext &context);            // 1Bh
uint8_t AntiTheftStatusFunction(ZentiCallContext &context);       // 1Ch
uint8_t SettingsTablesFunction(ZentiCallContext &context);        // 1Dh
uint8_t WholeRomMapFunction(ZentiCallContext &context);           // 1Eh
uint8_t HookPointFunction(ZentiCallContext &context);             // 1Fh
uint8_t EcWriteFunction(ZentiCallContext &context);               // 20h
uint8_t EcPartFunction(ZentiCallContext &context);                // 21h
uint8_t DeviceFirmwareInfoFunction(ZentiCallContext &context);    // 23h
uint8_t DeviceFirmwareReadFunction(ZentiCallContext &context);    // 24h
uint8_t DeviceFirmwareWriteFunction(ZentiCallContext &context);   // 25h
uint8_t MeUpdateFunction(ZentiCallContext &context);              // 32h
uint8_t ExtraDataFunction(ZentiCallContext &context);             // 41h
uint8_t ExtraDataWriteFunction(ZentiCallContext &context);        // 42h
uint8_t PasswordFunction(ZentiCallContext &context);              // 43h
uint8_t CommonFlashFunction(ZentiCallContext &context);           // 44h
uint8_t ConditionalDataFunction(ZentiCallContext &context);       // 45h
uint8_t SecureCapsuleFunction(ZentiCallContext &context);         // 48h
uint8_t FactoryCopyFunction(ZentiCallContext &context);           // 49h
uint8_t OemSecureFlashFunction(ZentiCallContext &context);        // 4Ch
uint8_t FirmwareVerdictFunction(ZentiCallContext &context);       // 4Dh
uint8_t ReservedMemoryFunction(ZentiCallContext &context);        // 83h

}  // namespace sim
