// The EC as the firmware presents it to the tool: the EC's own flash, which
// only the firmware programs (20h) and whose parts it describes (21h), and
// the conditional-data check (45h) through which it judges versions the tool
// offers. Plain data, members of the board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// 20h: one block the firmware carried out (CH index, EDI size, CL action).
struct EcBlockWrite {
  uint8_t index;
  uint32_t size;
  uint8_t action;
  bool operator==(const EcBlockWrite &) const = default;
};

// The EC's flash. A 20h block of size s and index i lands at i x s; bytes
// that would run past the parts are dropped.
struct EcFlash {
  bool present = true;                      // false: 20h and 21h answer EFh
  std::vector<uint32_t> parts = {0x20000};  // sizes of the EC parts, in order
  // 21h answers one part of a size with a size code by that code; several
  // parts, or a size without a code, as an "$ECINFO_" list (code FFh). Set:
  // a single part is listed too.
  bool listParts = false;
  bool listSignature = true;  // false: the list goes out without its "$ECINFO_" tag
  // From offset 0; past the end the EC flash reads erased (FFh).
  std::vector<uint8_t> contents;
  std::vector<EcBlockWrite> writes;  // every 20h carried out, in order
  uint32_t ecInfoQuestions = 0;      // 21h calls answered

  // All parts together.
  uint64_t Size() const;
  // The size code of 21h for a size: 00h 64 KiB ... 05h 2 MiB, FFh otherwise.
  static uint8_t SizeCode(uint64_t size);
  // The first bytes of the EC flash, FFh where nothing was written.
  std::vector<uint8_t> Read(size_t length) const;
};

// 45h: one check as received.
struct ConditionalRequest {
  uint8_t type;    // 4 BIOS version, 6 EC version
  uint8_t format;  // 0 to 3
  std::vector<uint8_t> data;
  bool operator==(const ConditionalRequest &) const = default;
};

// 45h: the firmware judges data the tool offers.
struct ConditionalData {
  bool supported = true;                     // false: 45h answers EFh
  std::vector<uint8_t> knownTypes = {4, 6};  // other types: result flags FFh
  bool pass = true;                          // result flags bit 0
  std::optional<uint32_t> extraValue;        // result flags bit 7, the value in ESI
  std::string ecVersion = "EC 1.00.00";      // the answer data of type 6
  // Type 4: a BIOS version that sorts below this text (byte by byte) does
  // not pass, whatever pass says; empty: no such floor.
  std::string lowestBiosVersion;
  std::vector<ConditionalRequest> received;
};

}  // namespace sim
