// The records of a capsule hand-over (ZENTI 48h, and 4Ch with the same
// table): the list of capsule pieces the firmware reads, the flag block that
// travels beside it, and the driver's own request and answer.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 CAPSULE_PIECE_SIZE = 0x80000;
inline constexpr UINT32 CAPSULE_TABLE_PIECES = 512;
// The largest capsule the table can describe (512 pieces of 512 KiB).
inline constexpr UINT64 CAPSULE_TABLE_LIMIT = static_cast<UINT64>(CAPSULE_PIECE_SIZE) * CAPSULE_TABLE_PIECES;

inline constexpr UINT8 EXTEND_FLAG_ESP_METHOD = 0x01;

#pragma pack(push, 1)
struct CapsulePiece {
  UINT64 Size;
  UINT64 Address;  // the piece's memory address (its offset when no data travels)
};
static_assert(sizeof(CapsulePiece) == 16);

// Copied whole into buffer 1 whatever the count; pieces past BlockCount are 0.
struct CapsuleBlockTable {
  UINT32 BlockCount;
  UINT32 Reserved;
  CapsulePiece Pieces[CAPSULE_TABLE_PIECES];
};
static_assert(sizeof(CapsuleBlockTable) == 8200);

// Sent as "$EXT"; a firmware that answers its flags returns "$EXO".
struct ExtendFlagBlock {
  CHAR8 Signature[4];
  UINT32 Size;  // always 9
  UINT8 Flags;  // bit 0: ESP method (asked for / supported)
};
static_assert(sizeof(ExtendFlagBlock) == 9);

struct SecureCapsuleRequest {
  UINT32 CapsuleSize;  // 0: the support probe
  UINT8 Flags;         // bit 0: ESP method requested
  UINT64 Data;         // the capsule's address; 0 when it is taken from the ESP
};
static_assert(sizeof(SecureCapsuleRequest) == 13);

struct SecureCapsuleAnswer {
  UINT8 Status;
  UINT8 Action;  // the firmware's after-flash action (CL)
  UINT8 Flags;   // of a returned "$EXO" block, else 0
};
static_assert(sizeof(SecureCapsuleAnswer) == 3);
#pragma pack(pop)

// Clears the table and lists Size bytes from Data in pieces of 512 KiB, the
// last one holding the remainder (size 0: no piece). With Data 0 the
// addresses are the pieces' offsets. FALSE, with the table empty, for a
// capsule of more than 512 pieces.
BOOLEAN SplitCapsuleIntoPieces(CapsuleBlockTable *Table, UINT64 Data, UINT32 Size);
// "$EXT", 9, Flags.
VOID FillExtendFlagBlock(ExtendFlagBlock *Block, UINT8 Flags);
// The flag byte of an answered block: its Flags when it reads "$EXO", else 0.
UINT8 AnsweredExtendFlags(const ExtendFlagBlock *Block);
