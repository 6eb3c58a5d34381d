/*
 * Holds the data and write helpers that the capsule-mode run uses for every component other than
 * the BIOS. A fixed table pairs each ME sub-region slot with its update type, its log lines and a
 * small writer. Each writer passes the same pause flag on to the firmware update call. The write
 * helpers take the bytes and size of a slot from the image-slot store. Small parameters, such as
 * the retimer values and the OEM ID GUID, are read from their own parameter slots as little-endian
 * bytes, so a short or missing slot gives zeros and not an error.
 */
#include "control/run/capsule_components.h"

#include "base/console.h"
#include "firmware/components/me_update.h"
#include "module_state.h"

namespace {

// The frame of a loading line: a carriage return and 27 blanks.
constexpr const CHAR16 *kLoadingLine = u"\r                           Loading %s Image: Done\r\n";

// Pairs a slot with the name that fills the %s of kLoadingLine; the line is printed only when that
// slot holds data.
struct LoadingLine {
  ImageSlotId Slot;
  const CHAR16 *Name;
};

// The retimer and device-firmware images have no loading line.
constexpr LoadingLine kLoadingLines[] = {
    {ImageSlotId::Ec, u"EC"},
    {ImageSlotId::Ish, u"Intel Integrated Sensor Hub"},
    {ImageSlotId::Pdt, u"Intel Platform Descriptor Table"},
    {ImageSlotId::Iom, u"Intel I/O Manageability"},
    {ImageSlotId::MgPhy, u"Intel MG PHY"},
    {ImageSlotId::Tbt, u"Intel Integrated Thunderbolt"},
    {ImageSlotId::Me, u"Native ME"},
};

// The nonzero Pause argument that every component writer in this file passes to the firmware.
constexpr UINT8 kPauseOnFailure = 1;

// Little-endian fields of a small parameter slot; bytes the slot does not
// hold read as 0.
UINT32 SlotField(ImageSlotId Id, UINT32 Offset, UINT32 Width) {
  // Each byte i is shifted left by 8*i into a UINT32, so Width is at most 4. Example: for a 3-byte
  // slot 34 12 07, Offset 0 and Width 2 give 0x1234, and Offset 2 and Width 2 give 0x07, because
  // byte 3 is past DataSize. A NULL slot gives 0.
  ImageSlot *Slot = GetImageSlot(Id);
  UINT32 Value = 0;
  for (UINT32 i = 0; i < Width; ++i)
    if (Slot != NULL && Offset + i < Slot->DataSize)
      Value |= static_cast<UINT32>(GetImageSlotData(Slot)[Offset + i]) << (8 * i);
  return Value;
}

BOOLEAN WriteIsh(const UINT8 *Data, UINT32 Size) { return UpdateIsh(Data, Size, kPauseOnFailure); }
BOOLEAN WritePdt(const UINT8 *Data, UINT32 Size) { return UpdatePdt(Data, Size, kPauseOnFailure); }
BOOLEAN WriteIom(const UINT8 *Data, UINT32 Size) { return UpdateIom(Data, Size, kPauseOnFailure); }
BOOLEAN WriteMgphy(const UINT8 *Data, UINT32 Size) { return UpdateMgphy(Data, Size, kPauseOnFailure); }
BOOLEAN WriteTbt(const UINT8 *Data, UINT32 Size) { return UpdateTbt(Data, Size, kPauseOnFailure); }
// With the retimer parameters: a u16 at offset 0 and a u8 at offset 2.
BOOLEAN WriteRetimer(const UINT8 *Data, UINT32 Size) {
  // Bytes 0 and 1 of the parameter slot become the u16, and byte 2 becomes the u8. An absent
  // parameter slot passes 0 and 0.
  return UpdateRetimer(Data, Size, static_cast<UINT16>(SlotField(ImageSlotId::RetimerParam, 0, 2)),
                       static_cast<UINT8>(SlotField(ImageSlotId::RetimerParam, 2, 1)), kPauseOnFailure);
}

}  // namespace

// The capsule run writes these in table order, and the run without BIOS checks them in the same
// order.
const CapsuleSubRegion kCapsuleSubRegions[6] = {
    {ImageSlotId::Ish, UpdateTypeIsh, u"Update ISH without BIOS\r\n", u"Update ISH failed", WriteIsh},
    {ImageSlotId::Pdt, UpdateTypePdt, u"Update PDT without BIOS\r\n", u"Update PDT failed", WritePdt},
    {ImageSlotId::Iom, UpdateTypeIom, u"Update IOM without BIOS\r\n", u"Update IOM failed", WriteIom},
    {ImageSlotId::MgPhy, UpdateTypeMgPhy, u"Update MGPHY without BIOS\r\n", u"Update MGPHY failed", WriteMgphy},
    {ImageSlotId::Tbt, UpdateTypeTbt, u"Update TBT without BIOS\r\n", u"Update TBT failed", WriteTbt},
    {ImageSlotId::Retimer, UpdateTypeRetimer, u"Update Retimer without BIOS\r\n", u"Update Retimer failed",
     WriteRetimer},
};

// A record with zero bytes counts the same as a missing one.
BOOLEAN IsSlotPacked(ImageSlotId Slot) {
  const ImageSlot *Record = GetImageSlot(Slot);
  return Record != NULL && Record->DataSize != 0;
}

// The slot must be packed, and callers check IsSlotPacked first, because Slot->DataSize is read
// directly.
BOOLEAN WriteCapsuleSubRegion(const CapsuleSubRegion &SubRegion) {
  ImageSlot *Slot = GetImageSlot(SubRegion.Slot);
  return SubRegion.Write(GetImageSlotData(Slot), Slot->DataSize);
}

BOOLEAN WriteCapsuleNativeMe() {
  // The OEM ID slot holds a GUID; a shorter slot gives the zero GUID's bytes
  // for what it lacks.
  EFI_GUID OemId = {};
  UINT8 *Bytes = reinterpret_cast<UINT8 *>(&OemId);
  // The GUID is filled in memory order, one byte from each slot offset. A 10-byte slot, for
  // example, leaves the last 6 of the 16 bytes zero.
  for (UINT32 i = 0; i < sizeof(OemId); ++i) Bytes[i] = static_cast<UINT8>(SlotField(ImageSlotId::OemId, i, 1));
  ImageSlot *Slot = GetImageSlot(ImageSlotId::Me);
  // Callers check first that the native ME slot is packed, because its record is dereferenced
  // here.
  return UpdateNativeMe(GetImageSlotData(Slot), Slot->DataSize, &OemId, kPauseOnFailure);
}

VOID ShowCapsuleLoadingLines() {
  // The BIOS line is always printed, because the capsule run calls this only after it finds the
  // BIOS slot non-empty.
  PrintScreenMessage(kLoadingLine, u"New BIOS");
  for (const LoadingLine &Line : kLoadingLines)
    if (IsSlotPacked(Line.Slot)) PrintScreenMessage(kLoadingLine, Line.Name);
  PrintScreenMessage(u"\r\n");
}
