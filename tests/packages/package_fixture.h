// A shell run whose front-end file ("TrevokFlash.efi" in the current
// directory) carries packs, on the 1 MiB board of the update tests.
#pragma once

#include <string>

#include "image_builders/front_end_packs.h"
#include "update_body/update_fixture.h"

namespace package_test {

using image_builders::Bytes;
using image_builders::FrontEndPackage;

class PackageRun : public update_body_test::UpdateBodyTest {
 protected:
  static constexpr const char *kFrontEnd = "TrevokFlash.efi";
  void WriteFrontEnd(const Bytes &file) { WriteImage(kFrontEnd, file); }
  void WriteFrontEnd(const FrontEndPackage &package) { WriteFrontEnd(package.build()); }
  std::string Log() { return ReadFile("KESTRO-Secure.Log").value_or(""); }
};

}  // namespace package_test
