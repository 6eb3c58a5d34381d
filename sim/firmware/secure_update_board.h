// The firmware's own checks and signed updates on the board: its verdict on
// an image before an update (4Dh), PFAT blocks through 41h/42h, and the OEM
// secure flash of a whole NRX file (4Ch).
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// 4Dh: one piece the firmware asks for, by flash address.
struct VerdictPieceAsk {
  uint32_t address;
  uint32_t size;
};

// 4Dh: one piece the tool sent, under the address the firmware asked for.
struct VerdictPiece {
  uint32_t address;
  std::vector<uint8_t> data;
  bool operator==(const VerdictPiece &) const = default;
};

// 4Dh: the first call (ECX 0) starts a check. With a verdict to give, the
// firmware asks for each piece of asks in turn (28h, ECX size, EDI address),
// then answers 20h with the verdict bits in ESI.
struct FirmwareVerdict {
  enum class Mode {
    Allow,         // 00h at once: nothing to check
    Verdict,       // the piece dialogue, then 20h
    NotSupported,  // EFh
  };
  Mode mode = Mode::Allow;
  std::vector<VerdictPieceAsk> asks;
  uint32_t verdictBits = 0;  // bit 0 refuses a shell-mode update

  std::vector<VerdictPiece> received;  // every piece, in order
  uint32_t checks = 0;                 // dialogues started
  size_t nextAsk = 0;                  // of the dialogue under way
};

}  // namespace sim
