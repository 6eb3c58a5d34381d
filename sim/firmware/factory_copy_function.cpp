// 49h: the factory-copy restore. ECX points at the 16-byte "$RDI" record
// {tag; u32 size 16; u8 04h; u8 FEh; u32 0; u16 flags}, answered in place:
// a request type the firmware does not know sets flags bit 15 (status 00h).
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kFactoryCopyRecordSize = 16;
constexpr uint8_t kRestoreType = 0x04;
constexpr uint8_t kRestoreSubtype = 0xFE;
constexpr uint16_t kTypeNotRecognised = 0x8000;

}  // namespace

uint8_t FactoryCopyFunction(ZentiCallContext &context) {
  auto record = context.Read(context.in().ecx, kFactoryCopyRecordSize);
  if (!record || !bytes::HasAscii(*record, 0, "$RDI") || bytes::Get32(*record, 4) != kFactoryCopyRecordSize)
    return zenti_status::kInvalidParameter;
  FactoryCopy &copy = context.board().factoryCopy;
  const bool known = copy.typeRecognised && bytes::Get8(*record, 8) == kRestoreType &&
                     bytes::Get8(*record, 9) == kRestoreSubtype;
  bytes::Put16(*record, 14, known ? 0 : kTypeNotRecognised);
  if (!context.Write(context.in().ecx, *record)) return zenti_status::kInvalidParameter;
  if (known) ++copy.restores;
  return zenti_status::kSuccess;
}

}  // namespace sim
