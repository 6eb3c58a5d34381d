#include "firmware/images/bvdt_tags.h"

#include "base/memory_helpers.h"

namespace {

// The tags are kept with '~' in front; the search puts the '$' in a local
// copy, so the driver file never holds a tag whole.
BOOLEAN FindTag(const VOID *Buffer, UINT32 Size, const CHAR8 *StoredTag, UINT32 TagLength, UINT32 *Offset,
                UINT32 *Length) {
  CHAR8 Tag[8];
  CopyBuffer(Tag, StoredTag, TagLength);
  SetSignaturePrefix(Tag);
  if (Buffer == NULL) return FALSE;
  return FindSignature(Buffer, Size, Tag, TagLength, Offset, Length);
}

}  // namespace

BOOLEAN FindBvdtSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindTag(Buffer, Size, "~BVDT", 5, Offset, Length);
}

BOOLEAN FindZentiSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindTag(Buffer, Size, "~ZENTI", 6, Offset, Length);
}

BOOLEAN FindProdexSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindTag(Buffer, Size, "~PRODEX", 7, Offset, Length);
}

BOOLEAN FindVerexSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindTag(Buffer, Size, "~VEREX", 6, Offset, Length);
}

BOOLEAN FindRdateSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindTag(Buffer, Size, "~RDATE", 6, Offset, Length);
}
