// platform.ini loading: the text as read from a file, a slot or a variable,
// cleaned, installed and read into every section of the settings; then the
// edit and message paths on the installed text. Every text setting stays
// terminated inside its field and the pass-to-firmware tables stay closed
// inside their size.
#include <cstring>
#include <vector>

#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "control/config/settings_sections.h"
#include "base/memory_helpers.h"
#include "control/config/ini_text_state.h"
#include "harness/fuzz_driver.h"

namespace {

struct SectionRecord {
  const IniSectionDesc *Section;
  const void *Record;
};

const SectionRecord kSections[] = {
    {&LogFileSection, &IniSettings.Log_file},
    {&CommonFlashSection, &IniSettings.CommonFlash},
    {&MultiFdSection, &IniSettings.MULTI_FD},
    {&UiSection, &IniSettings.UI},
    {&AcAdapterSection, &IniSettings.AC_Adapter},
    {&PlatformCheckSection, &IniSettings.Platform_Check},
    {&PlatformVersionSection, &IniSettings.PlatformVersion},
    {&BiosVersionCheckSection, &IniSettings.Bios_Version_Check},
    {&BiosVersionFormatSection, &IniSettings.BIOSVersionFormat},
    {&FlashCompleteSection, &IniSettings.FlashComplete},
    {&FlashSecureBiosOverrideSection, &IniSettings.FlashSecureBIOSOverride},
    {&ForceFlashSection, &IniSettings.ForceFlash},
    {&RegionSection, &IniSettings.Region},
    {&UpdateEcSection, &IniSettings.UpdateEC},
    {&UpdateOemMeSection, &IniSettings.UpdateOEMME},
    {&UpdateDeviceFirmwareSection, &IniSettings.UpdateDeviceFirmware},
    {&ReturnErrorCodeSection, &IniSettings.ReturnErrorCode},
    {&ReturnCodeDefinitionSection, &IniSettings.ReturnCodeDefinition},
    {&OthersSection, &IniSettings.Others},
    {&FactoryCopySection, &IniSettings.FactoryCopy},
    {&SecurityFlashFactoryUpdateSection, &IniSettings.SecurityFlashFactoryUpdate},
    {&EngineeringErrorDisableSection, &IniSettings.EngineeringErrorDisable},
    {&SecureUpdateSection, &IniSettings.SecureUpdate},
    {&AutoWakeupSection, &IniSettings.AutoWakeup},
    {&PassToBiosSection, &IniSettings.PassToBios},
    {&PreFlashSection, &IniSettings.PreFlash},
    {&ParamForBiosReferenceSection, &IniSettings.ParamForBiosReference},
};

void CheckTextSettings() {
  for (const SectionRecord &Entry : kSections) {
    for (UINT16 k = 0; k < Entry.Section->KeyCount; ++k) {
      const IniKeyDesc &Key = Entry.Section->Keys[k];
      if (Key.Kind != IniKeyKind::String) continue;
      for (UINT16 i = 0; i < Key.Count; ++i) {
        const char *Field = static_cast<const char *>(Entry.Record) + Key.Offset + i * Key.Size;
        FUZZ_CHECK(fuzz::IsTerminated(Field, Key.Size));
      }
    }
  }
}

void CheckPassToFirmwareTables() {
  const CHAR8 *Tables = GetIniConfigForBios();
  for (UINT32 t = 0; t < 3; ++t) {
    const char *Table = Tables + t * PASS_TO_BIOS_TABLE_SIZE;
    FUZZ_CHECK(fuzz::IsTerminated(Table, PASS_TO_BIOS_TABLE_SIZE));
    const size_t Length = std::strlen(Table);
    FUZZ_CHECK(Length >= 6 && std::memcmp(Table + Length - 6, "[55AA]", 6) == 0);
  }
}

// The search the index must agree with: the first place of Pattern in
// [Text, Text + Size). libc's memmem, outside the coverage hooks, so that the
// check does not cost more than the loading it checks.
bool Search(const CHAR8 *Text, UINT32 Size, const CHAR8 *Pattern, UINT32 Length, UINT32 *Offset) {
  const void *Found = memmem(Text, Size, Pattern, Length);
  if (Found == nullptr) return false;
  *Offset = static_cast<UINT32>(static_cast<const CHAR8 *>(Found) - Text);
  return true;
}

// The index answers every lookup as a search of the whole lower-case copy
// would: the same first match for each section header and for each key of
// the section's body, and the same text end of the body; so does the
// getters' section lookup, also when it answers from memory.
void CheckIndexAgainstSearch() {
  if (IniText.Lower == nullptr) return;
  for (const SectionRecord &Entry : kSections) {
    CHAR8 Pattern[INI_SECTION_PATTERN_MAX + 1];
    if (!FormIniPattern(Pattern, INI_SECTION_PATTERN_MAX, '[', Entry.Section->Name, ']')) continue;
    UINT32 Indexed = 0, Searched = 0;
    const UINT32 Length = static_cast<UINT32>(std::strlen(Pattern));
    const BOOLEAN Found = FindInIniText(Pattern, 0, IniText.Length, &Indexed);
    FUZZ_CHECK_EQ(Found, Search(IniText.Lower, IniText.Length, Pattern, Length, &Searched));
    // The section lookup of the getters, asked twice (the second answer is
    // the one it remembered), says the same.
    for (int Ask = 0; Ask < 2; ++Ask) {
      UINT32 Header = 0, Start = 0, End = 0;
      FUZZ_CHECK_EQ(FindIniSectionBody(Entry.Section->Name, &Header, &Start, &End), Found);
      if (Found) FUZZ_CHECK(Header == Searched && Start == Searched + Length);
    }
    if (!Found) continue;
    FUZZ_CHECK_EQ(Indexed, Searched);
    UINT32 BodyStart = Indexed + Length, BodyEnd = 0, Open = 0;
    if (!FindInIniText("[", BodyStart, IniText.Length, &BodyEnd)) BodyEnd = IniText.Length;
    FUZZ_CHECK(Search(IniText.Lower + BodyStart, IniText.Length - BodyStart, "[", 1, &Open)
                   ? BodyStart + Open == BodyEnd
                   : BodyEnd == IniText.Length);
    UINT32 Header = 0, Start = 0, End = 0;
    FindIniSectionBody(Entry.Section->Name, &Header, &Start, &End);
    FUZZ_CHECK_EQ(End, BodyEnd);
    for (UINT16 k = 0; k < Entry.Section->KeyCount; ++k) {
      const IniKeyDesc &Key = Entry.Section->Keys[k];
      if (Key.Key == nullptr) continue;
      CHAR8 Name[INI_KEY_PATTERN_MAX + 1];
      FormIniKeyName(Key, 0, Name, sizeof(Name));
      CHAR8 KeyPattern[INI_KEY_PATTERN_MAX + 1];
      if (!FormIniPattern(KeyPattern, INI_KEY_PATTERN_MAX, 0, Name, '=')) continue;
      const UINT32 KeyLength = static_cast<UINT32>(std::strlen(KeyPattern));
      const BOOLEAN KeyFound = FindInIniText(KeyPattern, BodyStart, BodyEnd, &Indexed);
      FUZZ_CHECK_EQ(KeyFound, Search(IniText.Lower + BodyStart, BodyEnd - BodyStart, KeyPattern, KeyLength, &Searched));
      if (KeyFound) FUZZ_CHECK_EQ(Indexed, BodyStart + Searched);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 2) return 0;  // a mode byte and at least one byte of text
  fuzz::MemoryBalance Balance;
  const UINT8 Mode = Data[0];
  std::vector<CHAR8> Text(Data + 1, Data + Size);
  UINT32 Length = static_cast<UINT32>(Text.size());

  const UINT8 FactoryOnly = (Mode >> 1) & 1;
  InitialIniConfig();
  LoadConfig(Text.data(), &Length, Mode & 1, FactoryOnly);
  FUZZ_CHECK_LE(Length, Text.size());
  CheckTextSettings();
  if (!FactoryOnly) CheckPassToFirmwareTables();  // the factory section passes nothing on

  CHAR8 *Installed = nullptr;
  UINT32 InstalledLength = 0;
  GetIniBuffer(&Installed, &InstalledLength);
  if (Installed != nullptr) FUZZ_CHECK_EQ(Installed[InstalledLength], 0);
  CheckIndexAgainstSearch();

  // The message and edit paths on the installed text.
  static const CHAR16 kDefault[] = u"default";
  const CHAR16 *Message = GetMessageString("AcWarning", kDefault);
  if (Message != nullptr && Message != kDefault) FreeMemory(const_cast<CHAR16 **>(&Message));
  CHAR8 *HookText = nullptr;
  GetHookPointErrorMessage(&HookText, Mode);
  FreeMemory(&HookText);
  SetProfileString("Others", "FuzzKey", "1");
  CheckIndexAgainstSearch();

  SetIniBuffer(nullptr, 0);
  return 0;
}
