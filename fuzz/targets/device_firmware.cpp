// Device-firmware blobs: records of {u8 type; u32 size; data}, each handed
// to the simulated firmware's device (23h, 25h, 24h) in turn.
#include <vector>

#include "firmware/components/device_firmware.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  sim::SimulatedFirmware &Firmware = fuzz::Firmware();
  // Two devices: one written as given, one that wants its image converted
  // and a reset; fresh for every input.
  sim::SimDevice Plain;
  sim::SimDevice Converted;
  Converted.type = 0x02;
  Converted.blockSize = 0x200;
  Converted.blockCount = 4;
  Converted.convertRequired = 1;
  Converted.resetRequired = 1;
  Firmware.board().deviceFirmware.devices = {Plain, Converted};
  {
    fuzz::MemoryBalance Balance;
    UpdateAllDeviceFirmware(Data, static_cast<UINT32>(Size));
  }
  Firmware.handler().ClearCalls();
  return 0;
}
