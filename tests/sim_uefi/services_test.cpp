/*
 * Checks the simulated platform's system, boot and runtime service tables, each test getting a
 * fresh platform from SimTest: headers and CRCs, filled members, configuration-table edits, the
 * virtual clock behind Stall, GetTime and the time-stamp counter, memory and CRC helpers, and
 * recorded resets. The last test builds Platform objects itself to show that only one may exist at
 * a time and that a new one works once the first is gone.
 */
#include "sim/uefi/crc32.h"
#include "sim_fixture.h"
#include "uefi/io.h"
#include "uefi/protocols/acpi.h"
#include "uefi/protocols/cpu_arch.h"
#include "uefi/protocols/pci_root_bridge_io.h"
#include "uefi/protocols/simple_text_in.h"
#include "uefi/protocols/simple_text_out.h"

namespace {

using ServicesTest = SimTest;

// Treats every member after the header as a pointer slot and expects each to be non-null, so a
// missing service fails with its slot index.
template <typename Table>
void ExpectEveryMemberSet(const Table &table) {
  auto *members = reinterpret_cast<void *const *>(reinterpret_cast<const uint8_t *>(&table) + sizeof(EFI_TABLE_HEADER));
  size_t count = (sizeof(Table) - sizeof(EFI_TABLE_HEADER)) / sizeof(void *);
  for (size_t i = 0; i < count; ++i) {
    // Reserved is the one boot-services slot allowed to be null; its index is its byte offset over
    // eight less three, because the 24-byte table header fills the first three 8-byte slots.
    if (std::is_same_v<Table, EFI_BOOT_SERVICES> && i == offsetof(EFI_BOOT_SERVICES, Reserved) / 8 - 3) continue;
    EXPECT_NE(members[i], nullptr) << "member " << i;
  }
}

template <typename Table>
void ExpectSealed(const Table &table, uint64_t signature) {
  EXPECT_EQ(table.Hdr.Signature, signature);
  EXPECT_EQ(table.Hdr.HeaderSize, sizeof(Table));
  Table copy = table;
  copy.Hdr.CRC32 = 0;
  EXPECT_EQ(sim::Crc32(&copy, sizeof copy), table.Hdr.CRC32);
}

TEST_F(ServicesTest, TablesAreCompleteAndSealed) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  ExpectSealed(*st, EFI_SYSTEM_TABLE_SIGNATURE);
  ExpectSealed(*st->BootServices, EFI_BOOT_SERVICES_SIGNATURE);
  ExpectSealed(*st->RuntimeServices, 0x56524553544e5552ULL);
  ExpectEveryMemberSet(*st->BootServices);
  ExpectEveryMemberSet(*st->RuntimeServices);
  EXPECT_EQ(st->StdErr, st->ConOut);
  EXPECT_EQ(st->ConOut, platform.Console().Protocol());
  EXPECT_EQ(st->ConIn, platform.Keys().Protocol());
  // Services the simulator does not provide still have a member, and it returns EFI_UNSUPPORTED
  // rather than being null.
  EXPECT_EQ(st->BootServices->GetMemoryMap(nullptr, nullptr, nullptr, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(st->RuntimeServices->GetVariable(nullptr, nullptr, nullptr, nullptr, nullptr), EFI_UNSUPPORTED);

  VOID *found = nullptr;
  EXPECT_EQ(st->BootServices->HandleProtocol(st->ConsoleOutHandle, &gEfiSimpleTextOutProtocolGuid, &found), EFI_SUCCESS);
  EXPECT_EQ(found, st->ConOut);
  EXPECT_EQ(st->BootServices->LocateProtocol(&gEfiPciRootBridgeIoProtocolGuid, nullptr, &found), EFI_SUCCESS);
  EXPECT_EQ(st->BootServices->LocateProtocol(&gEfiCpuArchProtocolGuid, nullptr, &found), EFI_SUCCESS);
}

TEST_F(ServicesTest, ConfigurationTableEntriesAreAddedReplacedAndRemoved) {
  EFI_SYSTEM_TABLE *st = platform.SystemTable();
  int first = 0, second = 0;
  // One entry goes in through boot services and one through the platform's own method; both land
  // in the same array, in install order.
  EXPECT_EQ(bs()->InstallConfigurationTable(&gEfiAcpi20TableGuid, &first), EFI_SUCCESS);
  EXPECT_EQ(platform.InstallConfigurationTable(gEfiAcpi10TableGuid, &second), EFI_SUCCESS);
  ASSERT_EQ(st->NumberOfTableEntries, 2u);
  EXPECT_TRUE(st->ConfigurationTable[0].VendorGuid == gEfiAcpi20TableGuid);
  EXPECT_EQ(st->ConfigurationTable[1].VendorTable, &second);
  // Installing again under a GUID already present replaces its table in place, so the count stays
  // at two.
  EXPECT_EQ(bs()->InstallConfigurationTable(&gEfiAcpi20TableGuid, &second), EFI_SUCCESS);
  EXPECT_EQ(st->ConfigurationTable[0].VendorTable, &second);
  // A null table removes the entry, a second removal finds nothing, and the remaining entry moves
  // down to index 0; the system table is re-sealed after the edits.
  EXPECT_EQ(bs()->InstallConfigurationTable(&gEfiAcpi20TableGuid, nullptr), EFI_SUCCESS);
  EXPECT_EQ(bs()->InstallConfigurationTable(&gEfiAcpi20TableGuid, nullptr), EFI_NOT_FOUND);
  ASSERT_EQ(st->NumberOfTableEntries, 1u);
  EXPECT_TRUE(st->ConfigurationTable[0].VendorGuid == gEfiAcpi10TableGuid);
  ExpectSealed(*st, EFI_SYSTEM_TABLE_SIGNATURE);
}

TEST_F(ServicesTest, StallMovesTheVirtualClockOnly) {
  uint64_t before = platform.Clock().Microseconds();
  EXPECT_EQ(bs()->Stall(5'000'000), EFI_SUCCESS);  // five simulated seconds, at once
  EXPECT_EQ(platform.Clock().Microseconds() - before, 5'000'000u);
  EXPECT_EQ(platform.Clock().StallCalls(), 1u);
}

TEST_F(ServicesTest, GetTimeCountsFromTheStartDate) {
  EFI_TIME start{};
  start.Year = 2023;
  start.Month = 12;
  start.Day = 31;
  start.Hour = 23;
  start.Minute = 59;
  start.Second = 58;
  platform.Clock().SetStartTime(start);
  // 23:59:58 plus 2.5 seconds crosses the year, giving 2024-01-01 00:00:00 and 500,000,000
  // nanoseconds.
  bs()->Stall(2'500'000);
  EFI_TIME now{};
  ASSERT_EQ(platform.RuntimeServices()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Year, 2024);
  EXPECT_EQ(now.Month, 1);
  EXPECT_EQ(now.Day, 1);
  EXPECT_EQ(now.Hour, 0);
  EXPECT_EQ(now.Minute, 0);
  EXPECT_EQ(now.Second, 0);
  EXPECT_EQ(now.Nanosecond, 500'000'000u);
  EXPECT_EQ(platform.RuntimeServices()->GetTime(nullptr, nullptr), EFI_INVALID_PARAMETER);

  start.Year = 2024;
  start.Month = 2;
  start.Day = 28;
  start.Hour = 12;
  platform.Clock().SetStartTime(start);  // leap day next
  // One day in microseconds from 2024-02-28 12:00 lands on February 29, because 2024 is a leap
  // year.
  bs()->Stall(86'400'000'000ull);
  platform.RuntimeServices()->GetTime(&now, nullptr);
  EXPECT_EQ(now.Month, 2);
  EXPECT_EQ(now.Day, 29);
}

TEST_F(ServicesTest, CpuTimerAndTimeStampCounterAgreeWithTheClock) {
  EFI_CPU_ARCH_PROTOCOL *cpu = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(&gEfiCpuArchProtocolGuid, nullptr, reinterpret_cast<VOID **>(&cpu)), EFI_SUCCESS);
  UINT64 value = 0, period = 0;
  ASSERT_EQ(cpu->GetTimerValue(cpu, 0, &value, &period), EFI_SUCCESS);
  EXPECT_EQ(period, 500'000u);  // femtoseconds: 2 GHz
  // A period of 500,000 femtoseconds gives 10^12 / 500,000 = 2,000,000 ticks per millisecond, so
  // the 3 ms stall must move the counter by at least 6,000,000.
  UINT64 ticksPerMs = 1'000'000'000'000ull / period;
  UINT64 before = AsmReadTsc();
  bs()->Stall(3000);
  UINT64 after = AsmReadTsc();
  EXPECT_GE(after - before, 3 * ticksPerMs);
  EXPECT_LT(after - before, 3 * ticksPerMs + 100);  // each read moves on a nanosecond
  EXPECT_GT(AsmReadTsc(), after);                   // a loop on the counter alone still ends

  platform.Cpu().SetTimerStatus(EFI_DEVICE_ERROR);
  EXPECT_EQ(cpu->GetTimerValue(cpu, 0, &value, &period), EFI_DEVICE_ERROR);
}

TEST_F(ServicesTest, MemoryAndCrcMembers) {
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The copy must behave like memmove: bytes 0..3 land at 2..5, so bytes[5] becomes 4, where a
  // plain forward copy would leave 2.
  bs()->CopyMem(bytes + 2, bytes, 4);  // overlapping
  EXPECT_EQ(bytes[5], 4);
  bs()->SetMem(bytes, 3, 0xEE);
  EXPECT_EQ(bytes[2], 0xEE);
  UINT32 crc = 0;
  char text[] = "123456789";
  ASSERT_EQ(bs()->CalculateCrc32(text, 9, &crc), EFI_SUCCESS);
  // The standard CRC-32 check value for these nine ASCII digits.
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST_F(ServicesTest, ResetSystemIsRecordedAndReturns) {
  platform.RuntimeServices()->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  platform.RuntimeServices()->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  // ResetSystem returns to the caller instead of ending the process, so both calls are kept, in
  // order.
  EXPECT_EQ(platform.ResetCalls(), (std::vector<EFI_RESET_TYPE>{EfiResetCold, EfiResetShutdown}));
}

TEST(PlatformLifetime, OnePlatformAtATimeAndAnotherAfterIt) {
  {
    sim::Platform first;
    EXPECT_TRUE(sim::Platform::Exists());
    // EXPECT_DEATH runs this construction in a child process, so the first platform here stays
    // alive.
    EXPECT_DEATH(sim::Platform second, "only one Platform");
  }
  EXPECT_FALSE(sim::Platform::Exists());
  sim::Platform again;  // the arena maps again at the same addresses
  EFI_PHYSICAL_ADDRESS address = 0;
  EXPECT_EQ(again.BootServices()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &address), EFI_SUCCESS);
}

}  // namespace
