// 41h: ECX points at an "$EDI" request {tag; u32 size 14 or 54; u8 type;
// u8 second byte; u32 value}; EDI at its data or 0. The firmware answers the
// 52-byte "$EDO" record over the request {tag; u32 size; u8 block-size index;
// u8 data-size index; u32 data size; u16 flags; u64 return code}.
// 42h: CL the flag (EFh more blocks, 00h last), CH the block number, EDI the
// size, ESI the data. Blocks after a customize-data announcement (types
// 04h-0Ch, value = the byte size) make up that type's data.
#include "sim/firmware/pfat_blocks.h"
#include "sim/firmware/record_bytes.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {
namespace {

constexpr uint32_t kShortForm = 14;
constexpr uint32_t kLongForm = 54;
constexpr uint32_t kLongFormSent = 42;
constexpr uint32_t kExtraDataAnswerSize = 52;
constexpr uint8_t kPfatQuery = 0x58;
constexpr uint8_t kProgress = 0x67;
constexpr uint32_t kProgressSize = 16;
constexpr uint16_t kTypeNotSupported = 0x8000;
constexpr uint8_t kLastBlock = 0x00;
constexpr uint8_t kMoreBlocks = 0xEF;
constexpr uint32_t kLargestBlock = 0x40000;

bool IsCustomizeType(uint8_t type) { return type >= 0x04 && type <= 0x0C; }

bool Knows(const ExtraData &extra, uint8_t type) {
  if (type == kPfatQuery || type == kPfatResultType) return extra.pfatSupported;
  return extra.types.count(type) != 0;
}

bytes::Bytes Answer(const ExtraDataReply &reply) {
  bytes::Bytes answer(kExtraDataAnswerSize, 0);
  bytes::PutAscii(answer, 0, "$EDO");
  bytes::Put32(answer, 4, kExtraDataAnswerSize);
  bytes::Put8(answer, 8, reply.blockSizeIndex);
  bytes::Put8(answer, 9, reply.dataSizeIndex);
  bytes::Put32(answer, 10, reply.dataSize);
  bytes::Put16(answer, 14, reply.flags);
  bytes::Put64(answer, 16, reply.returnCode);
  return answer;
}

// The progress record at EDI; false when it is not one.
bool TakeProgress(ZentiCallContext &context, ExtraDataNotice &notice) {
  auto record = context.Read(context.in().edi, kProgressSize);
  if (!record || !bytes::HasAscii(*record, 0, "$67I") || bytes::Get32(*record, 4) != kProgressSize) return false;
  context.board().extraData.progress.push_back({bytes::Get32(*record, 12), bytes::Get32(*record, 8)});
  notice.data = std::move(*record);
  return true;
}

}  // namespace

uint8_t ExtraDataFunction(ZentiCallContext &context) {
  auto request = context.Read(context.in().ecx, kShortForm);
  if (!request || !bytes::HasAscii(*request, 0, "$EDI")) return zenti_status::kInvalidParameter;
  const uint32_t size = bytes::Get32(*request, 4);
  if (size != kShortForm && size != kLongForm) return zenti_status::kInvalidParameter;
  // Of a long form the tool sends its first 42 bytes.
  if (size == kLongForm && !context.Read(context.in().ecx, kLongFormSent)) return zenti_status::kInvalidParameter;

  ExtraData &extra = context.board().extraData;
  ExtraDataNotice notice{bytes::Get8(*request, 8), bytes::Get8(*request, 9), bytes::Get32(*request, 10), size, {}};
  ExtraDataReply reply;
  if (!Knows(extra, notice.type)) {
    reply.flags = kTypeNotSupported;
  } else {
    AnswerPfatQuery(context.board(), notice.type, notice.value, reply);
    auto custom = extra.replies.find(notice.type);
    if (custom != extra.replies.end()) reply = custom->second;
    if (notice.type == kProgress && context.in().edi != 0 && !TakeProgress(context, notice))
      return zenti_status::kInvalidParameter;
    if (IsCustomizeType(notice.type)) {
      extra.pendingType = notice.type;
      extra.pendingSize = notice.value;
      extra.pendingData.clear();
      extra.pendingBlocks = 0;
    }
  }
  extra.notices.push_back(std::move(notice));
  if (!context.Write(context.in().ecx, Answer(reply))) return zenti_status::kInvalidParameter;
  return zenti_status::kSuccess;
}

uint8_t ExtraDataWriteFunction(ZentiCallContext &context) {
  const uint8_t flag = static_cast<uint8_t>(context.in().ecx);
  const uint8_t number = static_cast<uint8_t>(context.in().ecx >> 8);
  const uint32_t size = context.in().edi;
  if ((flag != kLastBlock && flag != kMoreBlocks) || size > kLargestBlock) return zenti_status::kInvalidParameter;
  auto data = context.Read(context.in().esi, size);
  if (!data) return zenti_status::kInvalidParameter;

  ExtraData &extra = context.board().extraData;
  extra.blocks.push_back({flag, number, *data});
  if (PfatBlockPending(context.board())) return TakePfatBlock(context.board(), flag, number, *data);
  if (!extra.pendingType) return zenti_status::kSuccess;
  // Blocks of a customize-data announcement come numbered from 0.
  if (number != static_cast<uint8_t>(extra.pendingBlocks)) {
    extra.pendingType.reset();
    return zenti_status::kInvalidParameter;
  }
  ++extra.pendingBlocks;
  extra.pendingData.insert(extra.pendingData.end(), data->begin(), data->end());
  if (flag == kLastBlock) {
    if (extra.pendingData.size() == extra.pendingSize) extra.customizeData[*extra.pendingType] = extra.pendingData;
    extra.pendingType.reset();
  }
  return zenti_status::kSuccess;
}

}  // namespace sim
