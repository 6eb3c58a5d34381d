// 00h and 01h: the name record in ESI's buffer, the data record in EDI's,
// the checksum of a write, and the refusals a real handler gives.
#include "firmware_fixture.h"

namespace {

// Tests lay out a name record for ESI and a data record for EDI, call 00h or 01h through Run, and
// read the data record back to see the status, size and data left there. Reads are weighed against
// the room in the record's size field. Writes are checked on checksum, signature, tag, revision
// and name, and a refused write leaves the stored variables as they were.
constexpr EFI_GUID kVendor = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};
// The name record is a 16-byte GUID plus 1024 UTF-16 characters: 16 + 2048 = 0x810. The data
// record is a 32-byte header plus 0x4000 bytes of data, which gives 0x4020.
constexpr uint32_t kNameRecord = 0x810;
constexpr uint32_t kDataRecord = 0x4020;

Bytes NameRecord(const EFI_GUID &guid, std::u16string_view name) {
  Bytes record(kNameRecord, 0);
  SetLe32(record, 0, guid.Data1);
  SetLe16(record, 4, guid.Data2);
  SetLe16(record, 6, guid.Data3);
  for (int i = 0; i < 8; ++i) record[8 + i] = guid.Data4[i];
  // The bound stops at the record's end. 1023 characters leave the last two bytes zero as a
  // terminator, while 1024 characters fill bytes 16 to 0x80F and leave none, which is the
  // name-without-end case.
  for (size_t i = 0; i < name.size() && 16 + 2 * i + 1 < record.size(); ++i) SetLe16(record, 16 + 2 * i, name[i]);
  return record;
}

uint16_t Checksum(const Bytes &data) {
  uint16_t sum = 0;
  for (uint8_t b : data) sum = static_cast<uint16_t>(sum + b);
  // Negating the 16-bit byte sum makes the data plus the checksum add to zero. {1, 2, 3} sums to 6
  // and gives 0xFFFA, and no data gives 0.
  return static_cast<uint16_t>(0 - sum);
}

Bytes DataRecord(uint32_t size, const Bytes &data = {}, std::optional<uint16_t> checksum = std::nullopt) {
  Bytes record(kDataRecord, 0);
  // The signature is at 0, the tag at 8, the size at 16, the revision byte at 29, the checksum at
  // 30 and the data from 32. Data longer than 0x4000 bytes does not fit.
  SetText(record, 0, "TRVK");
  SetText(record, 4, "$Var");
  SetText(record, 8, "$Tbl");
  SetLe32(record, 16, size);
  record[29] = 0x10;
  SetLe16(record, 30, checksum ? *checksum : Checksum(data));
  std::copy(data.begin(), data.end(), record.begin() + 32);
  return record;
}

class VariablesTest : public FirmwareTest {
 protected:
  struct Answer {
    uint8_t status;
    Bytes record;  // the data record after the call
  };
  Answer Read(std::u16string_view name, uint32_t room = 0x4000, const EFI_GUID &guid = kVendor) {
    // For a read, the size field is the room offered, not the length of any data.
    return Run(0x00, NameRecord(guid, name), DataRecord(room));
  }
  uint8_t Write(std::u16string_view name, const Bytes &data, const EFI_GUID &guid = kVendor) {
    return Run(0x01, NameRecord(guid, name), DataRecord(static_cast<uint32_t>(data.size()), data)).status;
  }
  Answer Run(uint8_t function, const Bytes &names, const Bytes &data) {
    uint32_t esi = Buffer(names);
    uint32_t edi = Buffer(data);
    uint8_t status = Call(function, 0, esi, edi).al();
    // The whole record is read back, so tests see the size written at 16 and the data from 32.
    return {status, Memory(edi, kDataRecord)};
  }
};

TEST_F(VariablesTest, ReadAnswersSizeAndData) {
  board.variables.Set(kVendor, u"FlashCommand", {'-', 'r', 0});
  Start();
  Answer answer = Read(u"FlashCommand");
  EXPECT_EQ(answer.status, 0x00);
  EXPECT_EQ(Le32At(answer.record, 16), 3u);
  EXPECT_EQ(Bytes(answer.record.begin() + 32, answer.record.begin() + 35), (Bytes{'-', 'r', 0}));
  // The request as it came: both records, the name record first.
  const sim::ZentiCall &call = *handler().LastCall();
  EXPECT_EQ(call.Request(0), NameRecord(kVendor, u"FlashCommand"));
  // The read's second request is only the 32-byte header of the data record.
  Bytes head = DataRecord(0x4000);
  head.resize(32);
  EXPECT_EQ(call.Request(1), head);
}

TEST_F(VariablesTest, DefaultBoardIsSecureBootCapable) {
  Start();
  Answer answer = Read(u"SetupMode", 0x4000, sim::kEfiGlobalVariableGuid);
  EXPECT_EQ(answer.status, 0x00);
  EXPECT_EQ(Le32At(answer.record, 16), 1u);
  EXPECT_EQ(Read(u"SetupMode").status, 0x10);  // another GUID: another variable
  // Names are compared with case, so the lowercase name is not found.
  EXPECT_EQ(Read(u"setupmode", 0x4000, sim::kEfiGlobalVariableGuid).status, 0x10);
}

TEST_F(VariablesTest, ReadSizesAgainstTheRoom) {
  board.variables.Set(kVendor, u"Exact", Bytes(0x4000, 0x5A));
  board.variables.Set(kVendor, u"Large", Bytes(0x4001, 0x5A));
  board.variables.Set(kVendor, u"Three", {1, 2, 3});
  Start();

  Answer exact = Read(u"Exact");
  EXPECT_EQ(exact.status, 0x00);
  EXPECT_EQ(Le32At(exact.record, 16), 0x4000u);
  EXPECT_EQ(exact.record.back(), 0x5A);

  Answer large = Read(u"Large");
  EXPECT_EQ(large.status, 0x02);
  EXPECT_EQ(Le32At(large.record, 16), 0x4001u);
  // A room of 0x4000 against 0x4001 bytes answers 02h and still reports the needed size at 16.
  EXPECT_EQ(large.record[32], 0);  // no data

  Answer small = Read(u"Three", 2);
  EXPECT_EQ(small.status, 0x02);
  EXPECT_EQ(Le32At(small.record, 16), 3u);

  // A room beyond the record's data area counts as the data area.
  EXPECT_EQ(Read(u"Large", 0x8000).status, 0x02);

  // Even with oversizeReadSucceeds the status becomes 00h, but no data is copied.
  live().variableOptions.oversizeReadSucceeds = true;
  large = Read(u"Large");
  EXPECT_EQ(large.status, 0x00);
  EXPECT_EQ(Le32At(large.record, 16), 0x4001u);
  EXPECT_EQ(large.record[32], 0);
}

TEST_F(VariablesTest, WriteReadAndDelete) {
  Start();
  EXPECT_EQ(Checksum({1, 2, 3}), 0xFFFA);
  EXPECT_EQ(Write(u"FlashINISettings", {1, 2, 3}), 0x00);
  EXPECT_EQ(*live().variables.Find(kVendor, u"FlashINISettings"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Write(u"FlashINISettings", {9}), 0x00);  // replaced
  EXPECT_EQ(Read(u"FlashINISettings").record[32], 9);

  EXPECT_EQ(Write(u"FlashINISettings", {}), 0x00);  // length 0 deletes
  EXPECT_FALSE(live().variables.Contains(kVendor, u"FlashINISettings"));
  EXPECT_EQ(Write(u"FlashINISettings", {}), 0x10);  // nothing left to delete

  // 0x4000 bytes fill the whole data area and are the largest write that fits.
  Bytes full(0x4000);
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(Write(u"Full", full), 0x00);
  EXPECT_EQ(live().variables.Find(kVendor, u"Full")->size(), 0x4000u);
}

TEST_F(VariablesTest, RefusedWritesChangeNothing) {
  board.variables.Set(kVendor, u"Kept", {7});
  Start();
  struct Case {
    const char *name;
    Bytes names;
    Bytes data;
    uint8_t status;
  } cases[] = {
      {"checksum", NameRecord(kVendor, u"Kept"), DataRecord(1, {8}, 0x0000), 0x12},
      {"checksum of no data", NameRecord(kVendor, u"Kept"), DataRecord(0, {}, 0x0001), 0x12},
      {"size", NameRecord(kVendor, u"Kept"), DataRecord(0x4001), 0x03},
      {"signature", NameRecord(kVendor, u"Kept"),
       [] { Bytes r = DataRecord(1, {8}); SetText(r, 0, "KVRT"); return r; }(), 0x01},
      {"tag", NameRecord(kVendor, u"Kept"),
       [] { Bytes r = DataRecord(1, {8}); r[8] = '~'; return r; }(), 0x11},
      {"revision", NameRecord(kVendor, u"Kept"),
       [] { Bytes r = DataRecord(1, {8}); r[29] = 0x11; return r; }(), 0x13},
      {"empty name", NameRecord(kVendor, u""), DataRecord(1, {8}), 0x03},
      {"name without end", NameRecord(kVendor, std::u16string(1024, u'N')), DataRecord(1, {8}), 0x03},
  };
  // DataRecord(0x4001) has no data, so its checksum of 0 matches, and the size alone draws the
  // 03h.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(0x01, c.names, c.data).status, c.status);
    EXPECT_EQ(*live().variables.Find(kVendor, u"Kept"), Bytes{7});
    EXPECT_EQ(live().variables.Count(), 2u);  // with SetupMode
  }
}

TEST_F(VariablesTest, LongestNameIsAccepted) {
  Start();
  std::u16string name(1023, u'L');
  EXPECT_EQ(Write(name, {1}), 0x00);
  EXPECT_TRUE(live().variables.Contains(kVendor, name));
}

TEST_F(VariablesTest, BuffersOutsideMemoryAreRefused) {
  Start();
  EXPECT_EQ(Call(0x00, 0, 0, Buffer(DataRecord(0x4000))).al(), 0x03);
  EXPECT_EQ(Call(0x01, 0, Buffer(NameRecord(kVendor, u"X")), 0x80000000).al(), 0x03);
  // 0xFFFFFFF0 leaves 16 bytes below 4 GiB, fewer than the 32-byte header. These refusals answer
  // 03h without reporting a failure.
  EXPECT_EQ(Call(0x01, 0, Buffer(NameRecord(kVendor, u"X")), 0xFFFFFFF0).al(), 0x03);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
