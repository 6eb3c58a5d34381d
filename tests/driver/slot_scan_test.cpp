// The image-slot scan at load: which slots it finds in the driver file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/log.h"
#include "image_slots.h"
#include "support/front_end.h"

namespace {

using image_slots::SlotArea;
using image_slots::SlotId;
using trevok_test::FrontEnd;

// The characters are copied without a terminator, so the slot's data length is exactly the text
// length.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The cast assumes that SlotId and ImageSlotId number the slots the same way.
ImageSlot *Slot(SlotId id) { return GetImageSlot(static_cast<ImageSlotId>(id)); }

std::string DataOf(SlotId id) {
  ImageSlot *slot = Slot(id);
  // Exactly DataSize bytes are read from the slot's data pointer, so bytes of the next record
  // never appear in the result.
  return std::string(reinterpret_cast<const char *>(GetImageSlotData(slot)), slot->DataSize);
}

// A missing optional slot reads as the blank placeholder record.
bool IsPlaceholder(SlotId id) {
  ImageSlot *slot = Slot(id);
  // A null slot pointer counts as not a placeholder. Otherwise all 16 signature bytes must be
  // blanks and the size must be zero.
  return slot != nullptr && std::memcmp(slot->Signature, "                ", 16) == 0 && slot->DataSize == 0;
}

// Each slot's data names that slot, so a scan that matched a neighbouring record would show up as
// wrong data.
TEST(SlotScan, FindsEverySlotWithItsData) {
  SlotArea area;
  for (const auto &info : image_slots::kSlots) area.setData(info.id, Bytes(std::string(info.name) + " data"));
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver(area).status, EFI_SUCCESS);
  for (const auto &info : image_slots::kSlots) {
    SCOPED_TRACE(std::string(info.name));
    ASSERT_NE(Slot(info.id), nullptr);
    EXPECT_EQ(std::string(Slot(info.id)->Signature, 16), info.signature);
    EXPECT_EQ(DataOf(info.id), std::string(info.name) + " data");
  }
  // With the BIOS slot packed, IsBiosImageEmpty has to answer false.
  EXPECT_FALSE(IsBiosImageEmpty());
}

TEST(SlotScan, MissingOptionalSlotsPointAtBlankPlaceholders) {
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver(SlotArea().omit(SlotId::Ec).omit(SlotId::DeviceFw)).status, EFI_SUCCESS);
  EXPECT_TRUE(IsPlaceholder(SlotId::Ec));
  EXPECT_TRUE(IsPlaceholder(SlotId::DeviceFw));
  // Each missing slot gets its own blank record, so the two pointers differ even though both
  // records read the same.
  EXPECT_NE(Slot(SlotId::Ec), Slot(SlotId::DeviceFw));  // one record each
  // ME is packed in the default area, so it must not read as a placeholder.
  EXPECT_FALSE(IsPlaceholder(SlotId::Me));
}

TEST(SlotScan, SignatureInsideAnotherSlotsDataIsNotFound) {
  // The EC slot's data holds a whole ME slot; the ME slot itself is omitted.
  std::vector<uint8_t> inner = image_slots::encodeSlot("$_TREVOK_ME_IMG_", Bytes("hidden"));
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver(SlotArea().setData(SlotId::Ec, inner).omit(SlotId::Me)).status, EFI_SUCCESS);
  // The scan steps over the EC slot's whole data area, so the ME record hidden inside it is never
  // reached. ME therefore stays missing.
  EXPECT_TRUE(IsEcImagePacked());
  EXPECT_FALSE(IsMeImagePacked());
  EXPECT_TRUE(IsPlaceholder(SlotId::Me));
}

TEST(SlotScan, FillerAndUnknownSignaturesBetweenSlotsAreSkipped) {
  // The filler is a record with an unknown signature and no data, then bytes that start like
  // signatures but stop short, then 13 bytes of 0xA5. The scan has to resume correctly after each
  // of these.
  std::vector<uint8_t> filler = image_slots::encodeSlot("$_TREVOK_BIOSCER", {});
  for (uint8_t b : Bytes("$$$_TREVOK_\0\xff$_TREVOK_EC_IMG")) filler.push_back(b);  // a cut signature too
  filler.insert(filler.end(), 13, 0xA5);
  SlotArea area;
  // The same filler is placed before two different slots, so skipping is exercised at more than
  // one point in the area.
  area.setData(SlotId::Ec, Bytes("ec")).insertBefore(SlotId::Ec, filler).insertBefore(SlotId::Ini, filler);
  area.setData(SlotId::Ini, Bytes("[ini]"));
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver(area).status, EFI_SUCCESS);
  EXPECT_EQ(DataOf(SlotId::Ini), "[ini]");
  EXPECT_EQ(DataOf(SlotId::Ec), "ec");
}

TEST(SlotScan, LastOccurrenceWins) {
  SlotArea area;
  // The second EC record comes after the first one. Seeing "second" shows that the scan keeps
  // going after a match and the later record replaces the earlier one.
  area.setData(SlotId::Ec, Bytes("first")).append(image_slots::encodeSlot("$_TREVOK_EC_IMG_", Bytes("second")));
  FrontEnd fe;
  ASSERT_EQ(fe.LoadDriver(area).status, EFI_SUCCESS);
  EXPECT_EQ(DataOf(SlotId::Ec), "second");
}

TEST(SlotScan, SlotWhoseDataRunsPastTheImageIsMissing) {
  FrontEnd fe;
  // A size field this large runs past the end of the image. For an optional slot the record is
  // dropped, the placeholder is used, and the load still succeeds.
  ASSERT_EQ(fe.LoadDriver(SlotArea().setDataSizeField(SlotId::DeviceFw, 0x7FFFFFF0)).status, EFI_SUCCESS);
  EXPECT_FALSE(IsDeviceFwImagePacked());
  EXPECT_TRUE(IsPlaceholder(SlotId::DeviceFw));

  // The same overrun in the required Ini slot fails the whole load with EFI_UNSUPPORTED and prints
  // the failure line.
  EXPECT_EQ(fe.LoadDriver(SlotArea().setDataSizeField(SlotId::Ini, 0x7FFFFFF0)).status, EFI_UNSUPPORTED);
  EXPECT_EQ(fe.ConsoleText(), "Driver Initial Module Variable failed\r\n");
}

TEST(SlotScan, HeaderCutByTheEndOfTheImageIsMissing) {
  // Pad the area so that the EC signature starts 20 bytes before the end of
  // the image: its 24-byte header does not fit.
  SlotArea area;
  area.omit(SlotId::Ec);
  size_t size = area.build().size();
  // Example: if the area is 4090 bytes, (4090 + 20) % 4096 = 14 and pad = 4082. The signature then
  // starts at 8172, which is 20 bytes before 8192. The outer % 4096 makes pad zero when the area
  // is already aligned.
  size_t pad = (4096 - (size + 20) % 4096) % 4096;
  area.append(std::vector<uint8_t>(pad, 0));
  area.append(Bytes("$_TREVOK_EC_IMG_\x08\0\0\0"));
  FrontEnd fe;
  sim::LoadResult load = fe.LoadDriver(area);
  ASSERT_EQ(load.status, EFI_SUCCESS);
  // The end is taken from the loaded image's base and size, so the check at the next line tests
  // what the driver actually scans rather than the built area.
  auto *end = static_cast<uint8_t *>(load.image->ImageBase) + load.image->ImageSize;
  ASSERT_EQ(std::memcmp(end - 20, "$_TREVOK_EC_IMG_", 16), 0) << "fixture does not end the image";
  EXPECT_TRUE(IsPlaceholder(SlotId::Ec));
}

TEST(SlotScan, PresenceTestsFollowTheirSlots) {
  struct Case {
    SlotId slot;
    BOOLEAN (*packed)();
  } cases[] = {
      {SlotId::Ec, IsEcImagePacked},         {SlotId::Ish, IsIshImagePacked},
      {SlotId::Pdt, IsPdtImagePacked},       {SlotId::Iom, IsIomImagePacked},
      {SlotId::Mgphy, IsMgphyImagePacked},   {SlotId::Tbt, IsTbtImagePacked},
      {SlotId::Retimer, IsRetimerImagePacked}, {SlotId::Me, IsMeImagePacked},
      {SlotId::DeviceFw, IsDeviceFwImagePacked},
  };
  FrontEnd fe;
  SlotArea area;
  area.setData(SlotId::Ec, Bytes("e")).setData(SlotId::Tbt, Bytes("t")).setData(SlotId::DeviceFw, Bytes("d"));
  ASSERT_EQ(fe.LoadDriver(area).status, EFI_SUCCESS);
  for (const Case &c : cases) {
    // Only the three slots given data here are expected to report packed. Every other presence
    // test must answer false.
    bool expected = c.slot == SlotId::Ec || c.slot == SlotId::Tbt || c.slot == SlotId::DeviceFw;
    EXPECT_EQ(c.packed() != FALSE, expected) << image_slots::slotInfo(c.slot).name;
  }
}

TEST(SlotScan, PfatNeedsHeaderAndCertificate) {
  struct Case {
    bool header, certificate, packed;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  // The one front end is reused across rows, and each LoadDriver call rescans, so the answer
  // always follows the current row's area.
  FrontEnd fe;  // each copy of the driver scans its own slots
  for (const Case &c : cases) {
    SlotArea area;
    if (c.header) area.setData(SlotId::PfatHeader, Bytes("h"));
    if (c.certificate) area.setData(SlotId::PfatCert, Bytes("c"));
    ASSERT_EQ(fe.LoadDriver(area).status, EFI_SUCCESS);
    // Only the row with both the PFAT header and the certificate present expects packed.
    EXPECT_EQ(IsPfatImagePacked() != FALSE, c.packed) << c.header << c.certificate;
  }
}

// The scan's own words, shown on the screen here: each missing optional slot
// in table order at the detail level, and the reason a required one fails.
TEST(SlotScan, ReportsMissingSlotsInTableOrder) {
  FrontEnd fe;
  SetLogSetting(0, 0, 1);
  SlotArea onlyRequired;
  // Omitting every index from 2 upward keeps only entries 0 and 1. The load still succeeds, which
  // shows those two are the required slots, and every other slot is reported.
  for (size_t i = 2; i < image_slots::kSlotCount; ++i) onlyRequired.omit(static_cast<SlotId>(i));
  ASSERT_EQ(fe.LoadDriver(onlyRequired).status, EFI_SUCCESS);
  EXPECT_EQ(fe.ConsoleText(),
            "===> InitialModuleVariable\r\n"
            "Capsule not pack EC\r\n"
            "Capsule not pack ISH\r\n"
            "Capsule not pack PDT\r\n"
            "Capsule not pack IOM\r\n"
            "Capsule not pack MGPHT\r\n"
            "Capsule not pack TBT\r\n"
            "Capsule not pack Retimer\r\n"
            "Capsule not pack Retimer param\r\n"
            "Capsule not pack ME\r\n"
            "Capsule not pack OEM ID\r\n"
            "Capsule not pack PFAT header\r\n"
            "Capsule not pack PFAT cer\r\n"
            "Capsule not pack Device FW\r\n"
            "<=== InitialModuleVariable\r\n");

  struct Case {
    SlotArea area;
    const char *reason;
  } cases[] = {
      {SlotArea().omit(SlotId::Bios).omit(SlotId::Ini), "BIOS image pointer is NULL"},  // BIOS is tested first
      {SlotArea().omit(SlotId::Ini), "ini image pointer is NULL"},
  };
  for (const Case &c : cases) {
    fe.Console().ClearTranscript();
    // A missing required slot ends the scan: its reason goes inside the exit trace and the load
    // fails.
    EXPECT_EQ(fe.LoadDriver(c.area).status, EFI_UNSUPPORTED);
    EXPECT_EQ(fe.ConsoleText(), std::string("===> InitialModuleVariable\r\n<=== InitialModuleVariable (") + c.reason +
                                    ")\r\nDriver Initial Module Variable failed\r\n");
  }
}

}  // namespace
