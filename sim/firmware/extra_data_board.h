// 41h and 42h on the board: which data types the firmware knows, what it
// answers, and what it received (announcements, blocks, the customize data
// they make up, the block update's progress).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

// The "$EDO" fields of a 41h answer.
struct ExtraDataReply {
  uint8_t blockSizeIndex = 0xFF;  // FFh: none
  uint8_t dataSizeIndex = 0xFF;
  uint32_t dataSize = 0;
  uint16_t flags = 0;  // 8000h type not known, 2000h return code valid
  uint64_t returnCode = 0;
};

// One 41h taken: the "$EDI" fields and the data EDI pointed at (the 16-byte
// progress record of type 67h; none for other types).
struct ExtraDataNotice {
  uint8_t type;
  uint8_t secondByte;
  uint32_t value;
  uint32_t recordSize;  // 14 short form, 54 long form
  std::vector<uint8_t> data;
};

// One 42h taken: CL, CH and the EDI bytes at ESI.
struct ExtraDataBlock {
  uint8_t flag;    // EFh more blocks follow, 00h last
  uint8_t number;
  std::vector<uint8_t> data;
};

// The block update's progress as the "$67I" record gave it.
struct UpdateProgressReport {
  uint32_t index;
  uint32_t count;
  bool operator==(const UpdateProgressReport &) const = default;
};

struct ExtraData {
  // Data types answered with flags 0; any other type is answered with flags
  // 8000h (not supported). 58h (the PFAT query) is known when pfatSupported.
  std::set<uint8_t> types = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x67};
  bool pfatSupported = false;
  std::map<uint8_t, ExtraDataReply> replies;  // a known type's answer when not the plain one

  std::vector<ExtraDataNotice> notices;  // every 41h, in order
  std::vector<ExtraDataBlock> blocks;    // every 42h, in order
  // Customize data (types 04h-0Ch): the blocks that followed a type's
  // announcement, numbered from 0, up to the last block, kept when they add
  // up to the announced size.
  std::map<uint8_t, std::vector<uint8_t>> customizeData;
  std::vector<UpdateProgressReport> progress;

  // The customize-data announcement that the next 42h blocks belong to.
  std::optional<uint8_t> pendingType;
  uint32_t pendingSize = 0;
  uint32_t pendingBlocks = 0;
  std::vector<uint8_t> pendingData;
};

}  // namespace sim
