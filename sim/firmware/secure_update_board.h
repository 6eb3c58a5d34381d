// The firmware's own checks and signed updates on the board: its verdict on
// an image before an update (4Dh), PFAT blocks through 41h/42h, and the OEM
// secure flash of a whole NRX file (4Ch).
#pragma once

#include <cstdint>
#include <optional>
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

namespace sim {

// One PFAT block the firmware took through 42h.
struct PfatBlockReceived {
  uint8_t number;
  uint8_t flag;          // EFh more blocks follow, 00h the last
  uint32_t address;      // where its data goes, from its header
  uint32_t size;         // of its data
  uint64_t result;       // answered by the next result query (0: written)
};

// PFAT blocks (41h 58h with the block's size, 42h, 41h 5Ah), with support
// switched by extraData.pfatSupported. The firmware's own block format, which
// the tool passes through unread: the header +0 u32 header size, +4 u32
// flash address of the data, +8 u32 data size, +12 u32 certificate size; the
// data; the certificate, +0 u32 = the byte sum of header and data plus
// signingKey. A good block's data is written into the flash.
struct PfatFirmware {
  uint32_t signingKey = 0x5A17C0DE;
  uint32_t largestBlock = 0x40000;  // the physical size the status query answers
  std::optional<size_t> refuseBlock;  // the block received at this index (from 0) is refused
  uint64_t refuseCode = 0x8000000000000007ull;
  uint64_t certificateRefusedCode = 0x8000000000000003ull;
  uint64_t badBlockCode = 0x8000000000000002ull;  // a header that does not fit the block or the flash

  std::vector<PfatBlockReceived> blocks;  // every block, in order
  std::optional<uint32_t> pendingSize;    // of the last status query
  uint64_t lastResult = 0;
};

}  // namespace sim

namespace sim {

// One 4Ch call: the pass (EDI) and the file the pieces made up.
struct OemSecureCall {
  uint8_t pass;  // 1 the signature check, 0 the flash
  uint32_t size;  // ECX; 0 the probe
  std::vector<uint8_t> file;
};

// 4Ch: the OEM secure flash of a whole NRX file. ESI the piece table (as
// 48h's), ECX the file's size (0: the probe), EDI the pass. The answer: AH
// bit 0 the signature is valid, bit 1 the tool may write the FD itself, bit 2
// the flash is done; CL the after-flash action.
struct OemSecureFlash {
  bool supported = false;  // false: EFh
  bool signatureValid = true;
  bool allowFdRoute = false;
  bool flashDone = true;
  uint8_t afterFlashAction = 1;
  std::vector<OemSecureCall> calls;  // every call taken, the probe included
};

}  // namespace sim
