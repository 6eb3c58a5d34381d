// IsSecureImageCheck, the BIOS-image accessors and SetImageSlotSignatures.
#include "firmware/images/secure_capsule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_mode.h"
#include "firmware/images/capsule_slot_search.h"
#include "firmware/images/image_slot_signatures.h"
#include "format_fixture.h"
#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"
#include "image_slots.h"

namespace image_formats_test {
namespace {

using namespace image_builders;

// SecureCapsuleInfo with its pointers as offsets into the capsule (-1: NULL).
struct CapsuleSummary {
  int driver = 0, ec = 0, me = 0, deviceFw = 0;
  UINT32 biosSize = 0, ecSize = 0, meSize = 0, deviceFwSize = 0;
  int ecOnly = 0, meOnly = 0;
  // Offsets of the device-firmware and BIOS data from the capsule's start; -1 stands for a null
  // pointer, as Summarize maps it.
  long deviceFwAt = -1, biosAt = -1;
  // The defaulted comparison makes EXPECT_EQ on two summaries check every field.
  bool operator==(const CapsuleSummary &) const = default;
};

void PrintTo(const CapsuleSummary &s, std::ostream *os) {
  *os << "driver " << s.driver << " ec " << s.ec << "/" << s.ecSize << " me " << s.me << "/" << s.meSize << " devfw "
      << s.deviceFw << "/" << s.deviceFwSize << "@" << s.deviceFwAt << " bios " << s.biosSize << "@" << s.biosAt
      << " ecOnly " << s.ecOnly << " meOnly " << s.meOnly;
}

// Turns the driver's pointers into offsets, so expected values can be written without knowing
// where the capsule buffer lives.
CapsuleSummary Summarize(const SecureCapsuleInfo &info, const UINT8 *capsule) {
  auto at = [&](const UINT8 *p) { return p == nullptr ? -1L : static_cast<long>(p - capsule); };
  return {info.EfiDriverFound, info.EcPresent, info.MePresent,        info.DeviceFwPresent,
          info.BiosSize,       info.EcSize,    info.MeSize,           info.DeviceFwSize,
          info.EcOnly,         info.MeOnly,    at(info.DeviceFwData), at(info.BiosData)};
}

// Where a slot's data begins: 24 bytes past the slot's offset in the built capsule.
long DataAt(const SecureCapsuleBuilder &capsule, SlotId id) { return static_cast<long>(*capsule.slotOffset(id) + 24); }

// One table row: the capsule, whether IsSecureImageCheck should accept it, and the summary
// gSecureCapsuleInfo should hold afterwards.
struct CapsuleRow {
  std::string name;
  SecureCapsuleBuilder capsule;
  bool isCapsule;
  CapsuleSummary expected;
};

void PrintTo(const CapsuleRow &row, std::ostream *os) { *os << row.name; }

std::vector<CapsuleRow> CapsuleRows() {
  const Bytes bios = romImageForModel("TRV-14", "1.02");
  const Bytes ec(0x2000, 0xEC);
  const Bytes me(0x3000, 0x4E);
  const Bytes fw(0x1800, 0xDF);
  std::vector<CapsuleRow> rows;
  auto add = [&](std::string name, SecureCapsuleBuilder capsule, bool isCapsule, CapsuleSummary expected) {
    rows.push_back({std::move(name), std::move(capsule), isCapsule, expected});
  };

  // Without the signature the buffer is not a capsule, so its driver, BIOS and EC go unreported
  // and the summary stays empty.
  add("NoSignature", SecureCapsuleBuilder().withoutSignature().withDriver().bios(bios).ec(ec), false, {});

  SecureCapsuleBuilder full;
  full.withDriver(Bytes(100, 0x90)).ini("[Section]\r\n").bios(bios).ec(ec).me(me).deviceFw(fw);
  // Every slot has data and a BIOS image is present, so neither the EC-only flag nor the ME-only
  // flag is set.
  add("EverySlot", full, true,
      {1, 1, 1, 1, SizeOf(bios), SizeOf(ec), SizeOf(me), SizeOf(fw), 0, 0, DataAt(full, SlotId::DeviceFw),
       DataAt(full, SlotId::Bios)});

  SecureCapsuleBuilder ecOnly;
  ecOnly.bios({}).ec(ec);
  // A BIOS slot with no data does not count as a BIOS image, so the EC alone makes the update
  // EC-only.
  add("EcOnly", ecOnly, true, {0, 1, 0, 0, 0, SizeOf(ec), 0, 0, 1, 0, -1, -1});

  SecureCapsuleBuilder ecAndMe;
  ecAndMe.withDriver().ec(ec).me(me);
  // With no BIOS slot, EC and ME are both flagged as the only thing to update.
  add("EcAndMe", ecAndMe, true, {1, 1, 1, 0, 0, SizeOf(ec), SizeOf(me), 0, 1, 1, -1, -1});

  SecureCapsuleBuilder emptySlots;
  emptySlots.bios({}).ec({}).me({}).deviceFw({});
  // Slots that are present but empty leave every field at its default.
  add("EmptySlotsCountAsAbsent", emptySlots, true, {});

  // The EC slot's data runs past the end of the capsule.
  SecureCapsuleBuilder ecCut;
  // Cutting 9 bytes off the end leaves the EC slot short of its data, so the EC is dropped while
  // the BIOS slot before it still counts; with no EC, the EC-only flag stays 0.
  ecCut.bios(bios).ec(ec).cutEnd(8 + 1);
  add("SlotCutOffAtTheEnd", ecCut, true, {0, 0, 0, 0, SizeOf(bios), 0, 0, 0, 0, 0, -1, DataAt(ecCut, SlotId::Bios)});

  SecureCapsuleBuilder headerCut;
  headerCut.ec(ec).me({}).cutEnd(8 + 4);  // the ME slot keeps 20 bytes of its header
  // An incomplete ME header means no ME, while the EC before it is still reported.
  add("HeaderCutOffAtTheEnd", headerCut, true, {0, 1, 0, 0, 0, SizeOf(ec), 0, 0, 1, 0, -1, -1});

  SecureCapsuleBuilder oversized;
  // A BIOS data size far past the end drops the BIOS image, yet the EC slot after it is still
  // found and the update counts as EC-only.
  oversized.bios(bios).dataSizeField(SlotId::Bios, 0xFFFFFFF0u).ec(ec);
  add("DataSizePastTheEnd", oversized, true, {0, 1, 0, 0, 0, SizeOf(ec), 0, 0, 1, 0, -1, -1});

  SecureCapsuleBuilder twice;
  // Two EC slots: the first one, 0x400 bytes, sets the EC size, not the later one.
  twice.ec(Bytes(0x400, 1)).bios(bios).ec(ec);
  add("FirstSlotOfAKindCounts", twice, true,
      {0, 1, 0, 0, SizeOf(bios), 0x400, 0, 0, 0, 0, -1, DataAt(twice, SlotId::Bios)});
  return rows;
}

class SecureCapsuleCheck : public LoadedDriver, public ::testing::WithParamInterface<CapsuleRow> {};

TEST_P(SecureCapsuleCheck, Table) {
  const CapsuleRow &row = GetParam();
  const Bytes file = row.capsule.build();
  // An exact-size heap copy, so any read past the end falls outside the allocation.
  auto capsule = ExactCopy(file, file.size());
  EXPECT_EQ(IsSecureImageCheck(capsule.get(), SizeOf(file)), row.isCapsule);
  // Compares the global that the check fills in, with its pointers taken as offsets into this
  // copy.
  EXPECT_EQ(Summarize(gSecureCapsuleInfo, capsule.get()), row.expected);
  // Shell mode: the accessors answer from the checked capsule.
  EXPECT_EQ(HasBiosImage(), row.expected.biosSize != 0);
  EXPECT_EQ(GetBiosImageSize(), row.expected.biosSize);
  EXPECT_EQ(IsUpdateExternalEcOnly(), row.expected.ecOnly);
  EXPECT_EQ(IsUpdateNativeMeOnly(), row.expected.meOnly);
}

INSTANTIATE_TEST_SUITE_P(Rows, SecureCapsuleCheck, ::testing::ValuesIn(CapsuleRows()),
                         [](const auto &info) { return info.param.name; });

// Two checks run in turn: values that only the first capsule had remain set after the second,
// while the EC-only flag is recomputed.
TEST_F(LoadedDriver, SecureCapsuleInfoKeepsWhatAnEarlierCheckFound) {
  SecureCapsuleBuilder firstCapsule;
  firstCapsule.withDriver().ec(Bytes(0x800, 0xEC)).deviceFw(Bytes(0x400, 0xDF));
  const Bytes first = firstCapsule.build();
  ASSERT_TRUE(IsSecureImageCheck(first.data(), SizeOf(first)));
  // The first capsule has no BIOS image, so it counts as EC-only.
  EXPECT_EQ(IsUpdateExternalEcOnly(), 1);

  SecureCapsuleBuilder secondCapsule;
  secondCapsule.bios(romImageForModel("TRV-14", "1.02"));
  const Bytes second = secondCapsule.build();
  ASSERT_TRUE(IsSecureImageCheck(second.data(), SizeOf(second)));
  // The second capsule has no driver, EC or device firmware, yet the values from the first check
  // remain.
  EXPECT_EQ(IsEfiDrvSignatureFound(), 1);
  EXPECT_EQ(HasEcInCapsule(), 1);
  EXPECT_EQ(GetEcSizeInCapsule(), 0x800u);
  EXPECT_EQ(HasDeviceFwInCapsule(), 1);
  EXPECT_EQ(GetDeviceFwSize(), 0x400u);
  // Still points into first, which stays alive until the test ends.
  EXPECT_EQ(GetDeviceFwData(), first.data() + *firstCapsule.slotOffset(SlotId::DeviceFw) + 24);
  EXPECT_EQ(IsUpdateExternalEcOnly(), 0);  // recomputed: the capsule now has a BIOS image
  EXPECT_EQ(HasBiosImage(), 1);

  // A buffer that is not a capsule changes nothing.
  const Bytes plain = romImageForModel("TRV-14", "1.02");
  EXPECT_FALSE(IsSecureImageCheck(plain.data(), SizeOf(plain)));
  EXPECT_EQ(HasBiosImage(), 1);
  // The BIOS pointer still points into second's buffer from the last accepted check.
  EXPECT_EQ(GetBiosImageData(), second.data() + *secondCapsule.slotOffset(SlotId::Bios) + 24);
}

TEST(CapsuleSlotSearch, FindsEachKindWhereverItLies) {
  SecureCapsuleBuilder capsule;
  // No signature is added, so only the slot searches are exercised; pfat supplies payloads for
  // both the PFAT header slot and the PFAT certificate slot.
  capsule.withoutSignature()
      .me(Bytes(3, 3))
      .pfat(Bytes(4, 4), Bytes(5, 5))
      .deviceFw(Bytes(6, 6))
      .ini("x")
      .ec(Bytes(7, 7))
      .bios(Bytes(8, 8));
  const Bytes file = capsule.build();
  using Find = BOOLEAN (*)(const VOID *, UINT32, UINT32 *, UINT32 *);
  const std::pair<Find, SlotId> searches[] = {
      {FindBiosImageSlot, SlotId::Bios},
      {FindIniImageSlot, SlotId::Ini},
      {FindEcImageSlot, SlotId::Ec},
      {FindMeImageSlot, SlotId::Me},
      {FindDeviceFwImageSlot, SlotId::DeviceFw},
      {FindPfatHeaderImageSlot, SlotId::PfatHeader},
      {FindPfatCertificateImageSlot, SlotId::PfatCert},
  };
  for (const auto &[find, id] : searches) {
    SCOPED_TRACE(static_cast<int>(id));
    UINT32 offset = 0, length = 0;
    ASSERT_TRUE(find(file.data(), SizeOf(file), &offset, &length));
    // The offset found is the slot's start as the builder placed it.
    EXPECT_EQ(offset, *capsule.slotOffset(id));
    // Each kind reports 16 here, whatever its data size (3 to 8 bytes).
    EXPECT_EQ(length, 16u);
    // A buffer of offset + 15 bytes ends one byte short of the 16 that length reports, so the
    // search must fail; null out-pointers are passed.
    EXPECT_FALSE(find(file.data(), offset + 15, nullptr, nullptr));
  }
  UINT32 offset = 0;
  // withoutSignature left out both the capsule signature and the driver marker.
  EXPECT_FALSE(FindSecureCapsuleSignature(file.data(), SizeOf(file), &offset, nullptr));
  EXPECT_FALSE(FindEfiDriverMarker(file.data(), SizeOf(file), &offset, nullptr));
  const Bytes signed_ = SecureCapsuleBuilder().withDriver().build();
  EXPECT_TRUE(FindSecureCapsuleSignature(signed_.data(), SizeOf(signed_), &offset, nullptr));
  // In a signed capsule the signature sits at offset 0 and the driver marker directly after the
  // capsule header.
  EXPECT_EQ(offset, 0u);
  EXPECT_TRUE(FindEfiDriverMarker(signed_.data(), SizeOf(signed_), &offset, nullptr));
  EXPECT_EQ(offset, kCapsuleHeaderSize);
}

// The driver's own slots: BIOS and EC with data, the rest empty or missing.
class OwnSlots : public LoadedDriver {
 protected:
  // The slot area is filled before LoadedDriver::SetUp runs: 0x3000 bytes of 0xB1 for BIOS and
  // 0x100 bytes for EC, with ME and device firmware left out.
  void SetUp() override {
    slots.setData(image_slots::SlotId::Bios, Bytes(0x3000, 0xB1))
        .setData(image_slots::SlotId::Ec, Bytes(0x100, 0xEC))
        .omit(image_slots::SlotId::Me)
        .omit(image_slots::SlotId::DeviceFw);
    LoadedDriver::SetUp();
  }
};

TEST_F(OwnSlots, CapsuleModeAnswersFromTheDriversBiosSlot) {
  const Bytes ecOnly = SecureCapsuleBuilder().ec(Bytes(0x800, 0xEC)).build();
  // The checked capsule holds only an EC, so in the default mode the accessors report no BIOS
  // image.
  ASSERT_TRUE(IsSecureImageCheck(ecOnly.data(), SizeOf(ecOnly)));
  EXPECT_EQ(HasBiosImage(), 0);

  // In capsule mode the accessors ignore the checked capsule and answer from the driver's own BIOS
  // slot.
  SetUefiMode(FlashRunModeCapsule);
  EXPECT_EQ(HasBiosImage(), 1);
  EXPECT_EQ(GetBiosImageSize(), 0x3000u);
  EXPECT_EQ(GetBiosImageData(), GetImageSlotData(GetImageSlot(ImageSlotId::Bios)));
  EXPECT_EQ(GetBiosImageData()[0], 0xB1);
}

// SetImageSlotSignatures writes a signature into every slot record, including the ones left out,
// and leaves their data sizes as they were.
TEST_F(OwnSlots, EverySlotRecordGetsItsOwnSignature) {
  ImageSlot *me = GetImageSlot(ImageSlotId::Me);
  EXPECT_EQ(std::string(me->Signature, 16), std::string(16, ' '));  // a placeholder until then
  SetImageSlotSignatures();
  // Slot record i must carry the signature listed at kSlots[i].
  for (std::size_t i = 0; i < kImageSlotCount; ++i) {
    const image_slots::SlotInfo &slot = image_slots::kSlots[i];
    SCOPED_TRACE(slot.signature);
    EXPECT_EQ(std::string(GetImageSlot(static_cast<ImageSlotId>(i))->Signature, 16), slot.signature);
  }
  // ME was left out, so its record has no data even though it now has its signature.
  EXPECT_EQ(GetImageSlot(ImageSlotId::Me)->DataSize, 0u);
  EXPECT_EQ(GetImageSlot(ImageSlotId::Ec)->DataSize, 0x100u);
}

}  // namespace
}  // namespace image_formats_test
