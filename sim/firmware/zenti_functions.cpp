/*
 * Builds the fixed table that pairs each function number (the AH of a call) with its handler and a
 * readable name. ZentiHandler's constructor copies every row into its 256-slot handler array, so a
 * number with no row here has no handler unless a test sets one with SetHandler.
 */
#include "sim/firmware/zenti_functions.h"

namespace sim {

std::span<const ZentiFunctionRow> ZentiFunctionTable() {
  // Static storage keeps the array alive for the whole run, so the returned span never dangles.
  // Row order does not matter to the constructor, and numbers left out (18h, 22h and so on) stay
  // unhandled. If a number appeared twice, the later row would win, because the constructor
  // assigns the slots in order.
  static constexpr ZentiFunctionRow kRows[] = {
      {0x00, ReadVariableFunction, "read variable"},
      {0x01, WriteVariableFunction, "write variable"},
      {0x10, PlatformStatusFunction, "platform status"},
      {0x11, PlatformInformationFunction, "platform information"},
      {0x12, RomMapFunction, "platform ROM map"},
      {0x13, FlashPartFunction, "flash part"},
      {0x14, ReadRomFunction, "read ROM"},
      {0x15, WriteRomFunction, "write ROM"},
      {0x16, FlashCompleteFunction, "flash complete"},
      {0x17, DescriptorMapFunction, "flash-descriptor regions"},
      {0x19, ParameterWordsFunction, "parameter words"},
      {0x1A, OemOdmCallFunction, "OEM/ODM custom call"},
      {0x1B, ImageCheckFunction, "image check by pieces"},
      {0x1C, AntiTheftStatusFunction, "anti-theft status"},
      {0x1D, SettingsTablesFunction, "settings passed to the firmware"},
      {0x1E, WholeRomMapFunction, "whole ROM map"},
      {0x1F, HookPointFunction, "hook point"},
      {0x20, EcWriteFunction, "EC write"},
      {0x21, EcPartFunction, "EC part information"},
      {0x23, DeviceFirmwareInfoFunction, "device firmware information"},
      {0x24, DeviceFirmwareReadFunction, "device firmware read"},
      {0x25, DeviceFirmwareWriteFunction, "device firmware write"},
      {0x32, MeUpdateFunction, "ME update"},
      {0x41, ExtraDataFunction, "extra data"},
      {0x42, ExtraDataWriteFunction, "extra data write"},
      {0x43, PasswordFunction, "system password"},
      {0x44, CommonFlashFunction, "common-flash permission"},
      {0x45, ConditionalDataFunction, "conditional data"},
      {0x48, SecureCapsuleFunction, "secure capsule flash"},
      {0x49, FactoryCopyFunction, "factory-copy restore"},
      {0x4C, OemSecureFlashFunction, "OEM secure flash"},
      {0x4D, FirmwareVerdictFunction, "firmware image check"},
      {0x83, ReservedMemoryFunction, "reserved memory"},
  };
  // The span's length comes from the initializer, so adding a row needs no other change here.
  return kRows;
}

}  // namespace sim
