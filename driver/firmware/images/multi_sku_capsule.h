// A multi-SKU capsule: several BIOS images for different models in one file;
// the run takes the one whose BVDT model name is the board's.
#pragma once

#include "uefi/base.h"

struct MultiSkuCapsuleHeader {
  CHAR8 Signature[8];  // "$MULTISC"
  UINT32 Reserved;
  UINT32 Count;
} __attribute__((packed));
static_assert(sizeof(MultiSkuCapsuleHeader) == 16);

struct MultiSkuCapsuleEntry {
  UINT32 Offset;  // of the image, from the header's first byte
  UINT32 Size;
} __attribute__((packed));
static_assert(sizeof(MultiSkuCapsuleEntry) == 8);

// TRUE at the first "$MULTISC" in the buffer (offset optional).
BOOLEAN FindMultiSkuSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset);

// The first entry whose BVDT model name equals BoardModelName (exact,
// case-sensitive): TRUE with its place in the image. Entries (and counts)
// that reach past the image, or whose BVDT cannot be read, are skipped.
BOOLEAN FindMultiSkuImageForModel(const VOID *Image, UINT32 Size, const CHAR16 *BoardModelName, UINT32 *ImageOffset,
                                  UINT32 *ImageSize);

// On a multi-SKU capsule with an image for this board, replaces *Image (an
// AllocateZeroMemory block, freed here) by a new block holding that image
// and *Size by its size; otherwise leaves both as they are.
VOID CheckAndSetMultiSkuPackage(UINT8 **Image, UINT32 *Size);
