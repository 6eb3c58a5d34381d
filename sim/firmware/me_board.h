// 32h on the board: the ME and the images it updates (function 0 native ME,
// 4 ISH, 5 PDT, 6 IOM, 7 MG PHY, 8 Thunderbolt, 9 retimer), the progress
// answers of the percentage query (function 1), and what was received.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace sim {

// One answer of the percentage query.
struct MeProgressStep {
  uint8_t percent;
  uint32_t biosStatus = 0;  // not 0: the query fails with this code
};

// An image as the firmware took it, whole or from its chunks.
struct MeImage {
  uint8_t function;
  std::vector<uint8_t> data;
  std::vector<uint8_t> oemId;  // the 16 bytes at +16
  uint16_t retimerWord;
  uint8_t retimerByte;
  uint32_t calls;  // 1 whole; the number of chunks otherwise
};

struct MeFirmware {
  // Answers of successive percentage queries; the last one repeats.
  std::vector<MeProgressStep> progress = {{100, 0}};
  // BiosStatus answered to an image of a function (absent: 0).
  std::map<uint8_t, uint32_t> imageBiosStatus;

  std::vector<MeImage> images;  // completed images, in order
  uint32_t queries = 0;
  // The chunked image being put together (EDI not 0).
  std::vector<uint8_t> pending;
  uint32_t pendingCalls = 0;
};

}  // namespace sim
