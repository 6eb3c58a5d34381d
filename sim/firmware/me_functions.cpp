// 32h: ECX points at the 64-byte "$MEI" setting {tag; u32 64; u8 function;
// 3 bytes; u32 whole image size; 16-byte OEM ID; 16 bytes; u16 retimer word;
// u8 retimer byte}, ESI at the image. EDI 0: the whole image; EDI not 0: a
// chunk of that many bytes, the chunks in order. The answer "$MEO" {tag; u32;
// u32 BiosStatus; u8 percentage} goes over the start of the setting.
#include <algorithm>

#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kSettingSize = 64;
constexpr uint32_t kMeAnswerSize = 13;
constexpr uint8_t kQuery = 1;
constexpr uint32_t kLargestMeImage = 0x4000000;
constexpr uint32_t kUnknownFunction = 0x0001;

bool IsImageFunction(uint8_t function) { return function == 0 || (function >= 4 && function <= 9); }

bytes::Bytes Answer(uint32_t biosStatus, uint8_t percent) {
  bytes::Bytes answer(kMeAnswerSize, 0);
  bytes::PutAscii(answer, 0, "$MEO");
  bytes::Put32(answer, 4, kMeAnswerSize);
  bytes::Put32(answer, 8, biosStatus);
  bytes::Put8(answer, 12, percent);
  return answer;
}

}  // namespace

uint8_t MeUpdateFunction(ZentiCallContext &context) {
  auto setting = context.Read(context.in().ecx, kSettingSize);
  if (!setting || !bytes::HasAscii(*setting, 0, "$MEI") || bytes::Get32(*setting, 4) != kSettingSize)
    return zenti_status::kInvalidParameter;
  MeFirmware &me = context.board().me;
  const uint8_t function = bytes::Get8(*setting, 8);
  const uint32_t size = bytes::Get32(*setting, 12);

  uint32_t biosStatus = 0;
  uint8_t percent = 0;
  if (function == kQuery) {
    const MeProgressStep step = me.progress.empty() ? MeProgressStep{100, 0}
                                                    : me.progress[std::min<size_t>(me.queries, me.progress.size() - 1)];
    ++me.queries;
    biosStatus = step.biosStatus;
    percent = step.percent;
  } else if (!IsImageFunction(function)) {
    biosStatus = kUnknownFunction;
  } else {
    if (size == 0 || size > kLargestMeImage) return zenti_status::kInvalidParameter;
    const uint32_t length = context.in().edi == 0 ? size : context.in().edi;
    auto data = context.Read(context.in().esi, length);
    if (!data || me.pending.size() + length > size) return zenti_status::kInvalidParameter;
    me.pending.insert(me.pending.end(), data->begin(), data->end());
    ++me.pendingCalls;
    if (me.pending.size() == size) {
      me.images.push_back({function, std::move(me.pending),
                           bytes::Bytes(setting->begin() + 16, setting->begin() + 32), bytes::Get16(*setting, 48),
                           bytes::Get8(*setting, 50), me.pendingCalls});
      me.pending.clear();
      me.pendingCalls = 0;
    }
    auto status = me.imageBiosStatus.find(function);
    if (status != me.imageBiosStatus.end()) biosStatus = status->second;
  }
  if (!context.Write(context.in().ecx, Answer(biosStatus, percent))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

}  // namespace sim
