// Packages in the front-end file: the application file as the driver finds
// it in the current directory, with its ROM, image-list, INI and resource
// packs. Whatever the driver takes from it lies inside the file, and
// FreePackage releases all it kept.
#include <fstream>

#include "base/memory_helpers.h"
#include "firmware/images/packages.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::filesystem::path &Directory = fuzz::WorkDirectory();
  {
    std::ofstream File(Directory / "TrevokFlash.efi", std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char *>(Data), static_cast<std::streamsize>(Size));
  }
  {
    fuzz::MemoryBalance Balance;
    SetApplication(u"TrevokFlash.efi");
    if (SetPackageStatus()) {
      CHAR8 *Defaults = nullptr, *Allowed = nullptr;
      GetPackageArguments(&Defaults, &Allowed);
      CHAR8 *Ini = nullptr;
      UINT32 IniSize = 0;
      GetIniPack(&Ini, &IniSize);
      FUZZ_CHECK_LE(IniSize, Size);
      if (IsPackage()) {
        UINT8 *Image = nullptr;
        UINT32 ImageSize = 0;
        if (GetInputImageFromPackage(&Image, &ImageSize)) FUZZ_CHECK_LE(ImageSize, Size);
        FreeMemory(&Image);
        GetResourceFile("EC.BIN");
        CHAR16 Name[] = u"TrevokFlash.efi", Option[] = u"-all";
        CHAR16 *Argv[] = {Name, Option};
        CheckWithPackageArgumentFilter(Argv, 2);
      }
    }
    FreePackage();
  }
  std::filesystem::remove(Directory / "EC.BIN");
  return 0;
}
