// A secure-capsule update on the 1 MiB board of the update-body tests: the
// board takes signed capsules through 48h (or, as a legacy board, does not
// know 48h), the input file is a secure capsule whose BIOS slot holds the
// new image.
#pragma once

#include "image_builders/secure_capsule.h"
#include "update_body/update_fixture.h"

namespace secure_flash_test {

using image_builders::Bytes;
using image_builders::SecureCapsuleBuilder;
using update_body_test::Pattern;

inline constexpr uint8_t kSecureFlash = 0x48;

class SecureFlashTest : public update_body_test::UpdateBodyTest {
 protected:
  SecureFlashTest() : capsule(SecureCapsuleBuilder().withDriver().bios(newImage).build()) {
    board.secureFlash.supported = true;
    WriteImage("CAP.BIN", capsule);
  }
  // Buffers in pages: every hand-over goes in one call, referenced in place.
  void WithoutReservedMemory() { board.reservedMemory.source = sim::ReservedMemory::Source::None; }

  const sim::SecureFlash &Secure() { return live().secureFlash; }
  // The calls after the probe.
  std::vector<sim::SecureCapsuleCall> HandOverCalls() {
    const auto &calls = Secure().calls;
    return calls.empty() ? calls : std::vector<sim::SecureCapsuleCall>(calls.begin() + 1, calls.end());
  }
  // The capsule the firmware took whole, the one the run gave it.
  bool ReceivedTheCapsule() {
    return Secure().capsules.size() == 1 && Secure().capsules[0].bytes == capsule && Secure().capsules[0].accepted;
  }

  Bytes capsule;
};

}  // namespace secure_flash_test
