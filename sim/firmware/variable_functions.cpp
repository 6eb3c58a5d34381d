// 00h (read) and 01h (write) of a UEFI variable. ESI's buffer holds the
// name record {GUID; UTF-16 name of at most 1023 characters and its NUL},
// EDI's buffer the data record: caller signature in text order, "$Var",
// "$Tbl", u32 at 16 the data size (room on a read), byte 29 = 10h (the
// record revision), u16 at 30 the checksum of a write, data from 32.
//
// Refusals: a buffer outside memory, a bad name or a size above 4000h 03h;
// another caller's signature 01h; wrong tags 11h; another revision 13h; a
// write whose checksum does not sum to 0 12h; an absent variable 10h; a
// variable larger than the room of a read 02h (with its size).
#include <algorithm>
#include <optional>
#include <string>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kNameRecordSize = 0x810;
constexpr size_t kNameOffset = 16;
constexpr size_t kNameChars = 1024;  // with the NUL
constexpr uint32_t kDataHeadSize = 32;
constexpr uint32_t kDataRoom = 0x4000;
constexpr size_t kSizeOffset = 16;
constexpr size_t kRevisionOffset = 29;
constexpr uint8_t kRevision = 0x10;
constexpr size_t kChecksumOffset = 30;

struct VariableRequest {
  EFI_GUID guid;
  std::u16string name;
  uint32_t size;      // room of a read, length of a write
  uint16_t checksum;
};

// Reads and checks both records' fixed parts; 0 or the refusal status.
uint8_t ReadRequest(ZentiCallContext &context, VariableRequest &request) {
  auto names = context.Read(context.in().esi, kNameRecordSize);
  if (!names) return zenti_status::kInvalidParameter;
  request.guid = bytes::GetGuid(*names, 0);
  request.name.clear();
  bool terminated = false;
  for (size_t i = 0; i < kNameChars && !terminated; ++i) {
    char16_t c = bytes::Get16(*names, kNameOffset + 2 * i);
    if (c == 0)
      terminated = true;
    else
      request.name.push_back(c);
  }
  if (!terminated || request.name.empty()) return zenti_status::kInvalidParameter;

  auto head = context.Read(context.in().edi, kDataHeadSize);
  if (!head) return zenti_status::kInvalidParameter;
  if (bytes::Get32(*head, 0) != context.board().smi.callerSignature) return zenti_status::kAccessProhibited;
  if (!bytes::HasAscii(*head, 4, "$Var") || !bytes::HasAscii(*head, 8, "$Tbl")) return zenti_status::kIncorrectFormat;
  if (bytes::Get8(*head, kRevisionOffset) != kRevision) return zenti_status::kRevisionNotSupported;
  request.size = bytes::Get32(*head, kSizeOffset);
  request.checksum = bytes::Get16(*head, kChecksumOffset);
  return zenti_status::kSuccess;
}

bool WriteSize(ZentiCallContext &context, uint32_t size) {
  return context.Write(uint64_t{context.in().edi} + kSizeOffset, bytes::Le32(size));
}

}  // namespace

uint8_t ReadVariableFunction(ZentiCallContext &context) {
  VariableRequest request;
  if (uint8_t status = ReadRequest(context, request)) return status;
  const std::vector<uint8_t> *data = context.board().variables.Find(request.guid, request.name);
  if (data == nullptr) return zenti_status::kVariableNotFound;

  const uint32_t size = static_cast<uint32_t>(data->size());
  const uint32_t room = std::min(request.size, kDataRoom);
  if (size > room) {
    if (!WriteSize(context, size)) return zenti_status::kInvalidParameter;
    return context.board().variableOptions.oversizeReadSucceeds ? zenti_status::kSuccess
                                                                : zenti_status::kBufferTooSmall;
  }
  if (!context.Write(uint64_t{context.in().edi} + kDataHeadSize, *data) || !WriteSize(context, size))
    return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

uint8_t WriteVariableFunction(ZentiCallContext &context) {
  VariableRequest request;
  if (uint8_t status = ReadRequest(context, request)) return status;
  if (request.size > kDataRoom) return zenti_status::kInvalidParameter;
  auto data = context.Read(uint64_t{context.in().edi} + kDataHeadSize, request.size);
  if (!data) return zenti_status::kInvalidParameter;

  uint16_t sum = request.checksum;
  for (uint8_t byte : *data) sum = static_cast<uint16_t>(sum + byte);
  if (sum != 0) return zenti_status::kChecksumFailed;

  VariableStore &store = context.board().variables;
  if (data->empty())
    return store.Delete(request.guid, request.name) ? zenti_status::kSuccess : zenti_status::kVariableNotFound;
  store.Set(request.guid, request.name, std::move(*data));
  return zenti_status::kSuccess;
}

}  // namespace sim
