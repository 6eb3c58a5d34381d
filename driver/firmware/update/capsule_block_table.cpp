/*
 * Builds and reads the records of a capsule hand-over. It splits a capsule into 512 KiB pieces in
 * the table, fills the outgoing flag block, and reads the flags back from an answered block.
 */
#include "firmware/update/capsule_block_table.h"

#include "base/memory_helpers.h"

BOOLEAN SplitCapsuleIntoPieces(CapsuleBlockTable *Table, UINT64 Data, UINT32 Size) {
  ZeroBuffer(Table, sizeof(*Table));
  // The table is zeroed first, so a rejected size leaves it empty.
  if (Size > CAPSULE_TABLE_LIMIT) return FALSE;
  for (UINT32 Offset = 0; Offset < Size; Offset += CAPSULE_PIECE_SIZE) {
    const UINT32 Left = Size - Offset;
    // Example: Size 0x180001 gives four pieces, three of 0x80000 and one of 1 byte; the limit
    // check keeps BlockCount at 512 or below.
    CapsulePiece &Piece = Table->Pieces[Table->BlockCount++];
    Piece.Size = Left < CAPSULE_PIECE_SIZE ? Left : CAPSULE_PIECE_SIZE;
    Piece.Address = Data + Offset;
  }
  return TRUE;
}

VOID FillExtendFlagBlock(ExtendFlagBlock *Block, UINT8 Flags) {
  CopyBuffer(Block->Signature, "$EXT", sizeof(Block->Signature));
  Block->Size = sizeof(ExtendFlagBlock);
  Block->Flags = Flags;
}

UINT8 AnsweredExtendFlags(const ExtendFlagBlock *Block) {
  // The unchanged "$EXT" that was sent yields 0.
  return AreBuffersEqual(Block->Signature, "$EXO", sizeof(Block->Signature)) ? Block->Flags : 0;
}
