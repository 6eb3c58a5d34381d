// Devices whose firmware the tool updates through 23h-25h: how each wants
// its image, and what it received.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimDevice {
  uint8_t type = 0x01;
  std::u16string description = u"Simulated Device";  // 40 characters with the NUL at most
  bool descriptionUnterminated = false;  // all 40 characters sent, no NUL
  uint32_t romPartSize = 0x10000;
  uint32_t blockSize = 0x1000;
  uint32_t blockCount = 1;
  // The answer's bytes as sent (1 = yes; any other value is no).
  uint8_t resetRequired = 0;
  uint8_t convertRequired = 0;
  uint8_t skip = 0;
  // The conversion: each byte of the image XORed with this key, the result
  // block count x block size bytes (FFh beyond the image).
  uint8_t convertKey = 0x5A;
  // 24h hands back bytes that differ from what was written.
  bool readBackDiffers = false;
  // ECX of 24h when it is not the size asked for.
  std::optional<uint32_t> readSizeAnswer;

  // What the device holds (from 0; FFh beyond), and the offsets of 25h and
  // 24h calls in order.
  std::vector<uint8_t> contents;
  std::vector<uint32_t> writes;
  std::vector<uint32_t> reads;
  uint32_t conversions = 0;  // 23h calls with the image
};

struct DeviceFirmwareBoard {
  std::vector<SimDevice> devices;  // a type not listed is refused (03h)

  SimDevice *Find(uint8_t type) {
    for (SimDevice &device : devices)
      if (device.type == type) return &device;
    return nullptr;
  }
};

}  // namespace sim
