// 43h: the system password. ECX points at the 269-byte "$PASSWDI" record
// {tag; u32 size 269; u8 request; 256 bytes password, zero-padded}. Request
// 0 asks whether a password is set: the answer goes to byte 12. Request 1
// checks the password: byte 13 becomes 0 (right) or 1 (wrong). Only the
// answer byte is written back; the password is forgotten once judged.
#include <algorithm>
#include <string>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kPasswordRecordSize = 269;
constexpr size_t kRequestOffset = 12;
constexpr size_t kPasswordOffset = 13;
constexpr size_t kPasswordField = 256;
constexpr uint8_t kStatusRequest = 0;
constexpr uint8_t kCheckRequest = 1;

// The password text of the record: up to its first NUL within the field.
std::string PasswordOf(const std::vector<uint8_t> &record) {
  auto begin = record.begin() + kPasswordOffset;
  return std::string(begin, std::find(begin, begin + kPasswordField, uint8_t{0}));
}

uint8_t Answer(ZentiCallContext &context, size_t offset, uint8_t value) {
  const uint8_t answer[] = {value};
  return context.Write(context.in().ecx + offset, answer) ? zenti_status::kSuccess
                                                           : zenti_status::kInvalidParameter;
}

}  // namespace

uint8_t PasswordFunction(ZentiCallContext &context) {
  SystemPassword &password = context.board().systemPassword;
  if (!password.supported) return zenti_status::kNotSupported;
  auto record = context.ReadSecret(context.in().ecx, kPasswordRecordSize);
  if (!record) return zenti_status::kInvalidParameter;
  uint8_t status = zenti_status::kInvalidParameter;
  const uint8_t request = bytes::Get8(*record, kRequestOffset);
  if (!bytes::HasAscii(*record, 0, "$PASSWDI") || bytes::Get32(*record, 8) != kPasswordRecordSize) {
    status = zenti_status::kIncorrectFormat;
  } else if (request == kStatusRequest) {
    ++password.statusQueries;
    status = Answer(context, kRequestOffset, password.statusAnswer);
  } else if (request == kCheckRequest) {
    std::string given = PasswordOf(*record);
    const bool right = given == password.password;
    std::fill(given.begin(), given.end(), '\0');
    password.checks.push_back(right);
    status = Answer(context, kPasswordOffset, password.checkAnswer.value_or(right ? 0 : 1));
  }
  std::fill(record->begin(), record->end(), 0);
  return status;
}

}  // namespace sim
