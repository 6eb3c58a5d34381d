/*
 * Recognises PFAT images by their header and certificate signatures and checks the image checksum
 * stored in the certificate head. ProcessPfatImage fills the module state from one image.
 * IsPfatImage, GetPfatHeaderOffset, GetPfatState and CheckPfatImageValid then read that state, so
 * they answer for the image processed last. IsPfatSecureImage searches through the capsule slot
 * search and leaves the state alone.
 */
#include "firmware/images/pfat_image.h"

#include "base/log.h"
#include "base/console.h"
#include "base/memory_helpers.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr CHAR8 kHeaderTag[8] = {'$', 'P', 'F', 'A', 'T', 'H', 'D', 'R'};
constexpr CHAR8 kCertificateTag[8] = {'$', 'P', 'F', 'A', 'T', 'C', 'E', 'R'};

PfatState State = {};

BOOLEAN ProcessEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("ProcessPfatImage", Reason);
  return Result;
}

}  // namespace

BOOLEAN FindPfatHeader(const VOID *Data, UINT32 Size, UINT32 *Offset) {
  return FindSignature(Data, Size, kHeaderTag, sizeof(kHeaderTag), Offset, NULL);
}

BOOLEAN FindPfatCertificate(const VOID *Data, UINT32 Size, UINT32 *Offset) {
  return FindSignature(Data, Size, kCertificateTag, sizeof(kCertificateTag), Offset, NULL);
}

BOOLEAN CheckPfatChecksum(const UINT8 *Image, UINT32 Size, UINT32 CertificateOffset) {
  if (Image == NULL || static_cast<UINT64>(CertificateOffset) + PFAT_HEAD_SIZE > Size) {
    LogMessage(LogLevelDetail, u" PFAT certificate head past the image's end\r\n");
    return FALSE;
  }
  PfatSectionHead Head = {};
  CopyBuffer(&Head, Image + CertificateOffset, sizeof(Head));
  // The sum runs to the certificate section's end, or the image's if sooner.
  UINT64 End = CertificateOffset + static_cast<UINT64>(PFAT_HEAD_SIZE) +
               static_cast<UINT64>(Head.BlockCount) * Head.BlockSize;
  if (End > Size) End = Size;
  // The stored checksum field, Last, 20 bytes into the head, is left out of the sum.
  const UINT64 FieldAt = static_cast<UINT64>(CertificateOffset) + PFAT_CHECKSUM_AT;
  UINT32 Sum = 0;
  // Bytes are summed from the image's first byte, not from either section, and Sum wraps modulo
  // 2^32.
  for (UINT64 i = 0; i < End; ++i)
    if (i < FieldAt || i >= FieldAt + sizeof(UINT32)) Sum += Image[i];
  const BOOLEAN Valid = Sum == Head.Last;
  LogMessage(LogLevelDetail, u" Image checksum = 0x%lx\r\n Calculate checksum = 0x%lx\r\n PFAT image valid = %d\r\n",
             static_cast<UINT64>(Head.Last), static_cast<UINT64>(Sum), Valid ? 1 : 0);
  return Valid;
}

BOOLEAN ProcessPfatImage(const UINT8 *Image, UINT32 Size) {
  TraceEnter("ProcessPfatImage");
  // Cleared first so that flags from an earlier image do not remain when this one fails.
  State = {};
  if (Image == NULL || Size == 0) return ProcessEnd(FALSE, kZentiInputNull);
  if (!FindPfatHeader(Image, Size, &State.HeaderOffset)) return ProcessEnd(FALSE, u"Not PFAT image");
  // A header without a certificate still marks the image PFAT, with Signed 0 and a FALSE result.
  State.IsPfat = 1;
  if (!FindPfatCertificate(Image, Size, &State.CertificateOffset)) return ProcessEnd(FALSE, u"Unsigned PFAT image");
  State.Signed = 1;
  State.ChecksumValid = CheckPfatChecksum(Image, Size, State.CertificateOffset) ? 1 : 0;
  return ProcessEnd(TRUE, State.ChecksumValid ? u"Valid PFAT image" : u"Checksum incorrect");
}

UINT8 IsPfatImage() { return State.IsPfat; }
UINT32 GetPfatHeaderOffset() { return State.HeaderOffset; }
const PfatState *GetPfatState() { return &State; }

BOOLEAN CheckPfatImageValid() {
  // Signed is checked before ChecksumValid, so an unsigned image gets only the first message.
  if (!State.Signed) {
    PrintScreenMessage(u"Error: PFAT is not signed\r\n");
    return FALSE;
  }
  if (!State.ChecksumValid) {
    PrintScreenMessage(u"Error: PFAT image NOT valid.\r\n");
    return FALSE;
  }
  return TRUE;
}

BOOLEAN IsPfatSecureImage(const UINT8 *Image, UINT32 Size) {
  // One slot record serves both searches; only the returned states are compared.
  CapsuleSlot Slot = {};
  return FindCapsuleSlot(Image, Size, ImageSlotId::PfatHeader, &Slot) == CapsuleSlotState::Present &&
         FindCapsuleSlot(Image, Size, ImageSlotId::PfatCertificate, &Slot) == CapsuleSlotState::Present;
}

VOID ResetPfatImageAtLoad() {
  ZeroVariable(State);
}
