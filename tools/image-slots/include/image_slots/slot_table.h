// The fifteen image slots of the driver file, in the order the driver's slot
// table keeps them (and tries their signatures at each position).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace image_slots {

enum class SlotId : std::uint8_t {
  Bios,
  Ini,
  Ec,
  Ish,
  Pdt,
  Iom,
  Mgphy,
  Tbt,
  Retimer,
  RetimerParam,
  Me,
  OemId,
  PfatHeader,
  PfatCert,
  DeviceFw,
};

inline constexpr std::size_t kSlotCount = 15;
inline constexpr std::size_t kSignatureSize = 16;

struct SlotInfo {
  SlotId id;
  std::string_view name;       // command-line name: --NAME FILE, --omit NAME
  std::string_view signature;  // 16 ASCII bytes, no terminator in the file
};

inline constexpr std::array<SlotInfo, kSlotCount> kSlots{{
    {SlotId::Bios, "bios", "$_TREVOK_BIOSIMG"},
    {SlotId::Ini, "ini", "$_TREVOK_INI_IMG"},
    {SlotId::Ec, "ec", "$_TREVOK_EC_IMG_"},
    {SlotId::Ish, "ish", "$_TREVOK_ISH_IMG"},
    {SlotId::Pdt, "pdt", "$_TREVOK_PDT_IMG"},
    {SlotId::Iom, "iom", "$_TREVOK_IOM_IMG"},
    {SlotId::Mgphy, "mgphy", "$_TREVOK_MGPHY__"},
    {SlotId::Tbt, "tbt", "$_TREVOK_TBT_IMG"},
    {SlotId::Retimer, "retimer", "$_TREVOK_RETIMER"},
    {SlotId::RetimerParam, "retimer-param", "$_RETIMER_PARAM_"},
    {SlotId::Me, "me", "$_TREVOK_ME_IMG_"},
    {SlotId::OemId, "oem-id", "$_TREVOK_OEM_ID_"},
    {SlotId::PfatHeader, "pfat-hdr", "$_PFAT_HDR_IMG__"},
    {SlotId::PfatCert, "pfat-cer", "$_PFAT_CER_IMG__"},
    {SlotId::DeviceFw, "device-fw", "$_DEVICE_FW_IMG_"},
}};

consteval bool slotTableIsSound() {
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    if (static_cast<std::size_t>(kSlots[i].id) != i) return false;
    if (kSlots[i].signature.size() != kSignatureSize) return false;
  }
  return true;
}
static_assert(slotTableIsSound(), "slot table out of order or a signature is not 16 bytes");

constexpr const SlotInfo& slotInfo(SlotId id) { return kSlots[static_cast<std::size_t>(id)]; }

// The slot with this command-line name.
std::optional<SlotId> slotByName(std::string_view name);

}  // namespace image_slots
