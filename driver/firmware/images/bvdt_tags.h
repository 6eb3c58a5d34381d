// The tags of a BIOS image's version data. None is held whole in the driver:
// each search builds its tag at run time.
#pragma once

#include "uefi/base.h"

// TRUE at the first occurrence of the tag in [Buffer, Buffer + Size), with its
// offset and the tag's length (either out may be NULL).
BOOLEAN FindBvdtSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindZentiSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindProdexSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindVerexSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindRdateSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
