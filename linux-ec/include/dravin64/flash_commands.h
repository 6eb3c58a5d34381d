// The EC's flash-mode commands and the steps of a flash run built on them.
// Every command byte, address bytes included, goes to the command port of the
// selected pair; only the data of a block write goes to its data port.
#pragma once

#include <cstdint>
#include <span>

#include "dravin64/context.h"

namespace dravin64 {

// Block count from EC RAM 2002h: high nibble 40h gives 3 blocks, 80h 4, else 1.
void GetFlashRomSize(Context& ctx);
void DummyRead62_66(Context& ctx);

void CmdEntryFlashMode(Context& ctx);
void CmdReadPartID(Context& ctx, uint64_t file_size);
void CmdEndFlashAndRun(Context& ctx);
void CmdQuitFlashMode(Context& ctx);

// Blocks that the erase and the blank check cover: the block count, or more
// when the image needs more, so that no block is written unerased.
uint32_t EraseBlockCount(const Context& ctx, uint64_t image_size);

bool CmdErallAll(Context& ctx, uint64_t image_size);
bool CmdErallAll_ITE5570(Context& ctx, uint64_t image_size);
bool BlankingCheck(Context& ctx, uint64_t image_size);
bool CmdWriteFlashData(Context& ctx, std::span<const uint8_t> image);
// Reads `length` bytes back into `read_back` (at most its size) and compares
// the blocks the write covered with the image padded with FFh.
bool CmdVerifyData(Context& ctx, std::span<const uint8_t> image, std::span<uint8_t> read_back,
                   uint64_t length);

}  // namespace dravin64
