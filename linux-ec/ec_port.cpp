/*
 * Moves bytes between the host and the EC through Machine port reads and writes, in two layers.
 * The 62h/66h functions use the fixed ACPI pair, and PutECSpace, GetECSpace and GetRamData build
 * EC-space writes, EC-space reads and an EC RAM mailbox read out of them. The Assign functions use
 * whichever pair SetIO_Port last stored in gParameter. Both layers wait on the status port of
 * their pair: the input-free wait comes before each write, the output-full wait before each read.
 * The identity functions send a query byte on the selected pair and collect its '$'-terminated
 * reply.
 */
#include "dravin64/ec_port.h"

#include "dravin64/flash_geometry.h"

namespace dravin64 {
namespace {

// Polls while IBF is set; false once more than kPollLimit polls have seen it set.
bool WaitInputFree(Context& ctx, uint16_t status_port) {
  uint32_t busy_polls = 0;
  while (ctx.machine.In(status_port) & kStatusIbf) {
    if (++busy_polls > kPollLimit) return false;
  }
  return true;
}

// Polls until OBF is set; false after kPollLimit polls without it.
bool WaitOutputFull(Context& ctx, uint16_t status_port) {
  for (uint32_t poll = 0; poll < kPollLimit; ++poll) {
    if (ctx.machine.In(status_port) & kStatusObf) return true;
  }
  return false;
}

void ShowIdentity(Context& ctx, const char* label, const IdentityText& buffer) {
  Print(ctx, "%s", label);
  // Stops at the '$' or after 16 characters, so neither the '$' nor the NUL is printed.
  for (int i = 0; i < kIdentityMax && buffer[i] != '$'; ++i) std::fputc(buffer[i], ctx.out);
  Print(ctx, "\n");
}

// Sends a query and reads its answer: at most 16 bytes, the '$' that ends it
// included, then a NUL.
void ReadIdentity(Context& ctx, uint8_t query, IdentityText& buffer) {
  putcmdAssign(ctx, query);
  int length = 0;
  // At most kIdentityMax bytes are stored, so the NUL at index 16 still fits the 17-byte
  // IdentityText.
  while (length < kIdentityMax) {
    uint8_t byte = 0;
    getbyteAssign(ctx, &byte);
    buffer[length++] = static_cast<char>(byte);
    if (byte == '$') break;
  }
  buffer[length] = '\0';
}

}  // namespace

void sendcmd62_66(Context& ctx, uint8_t command) {
  WaitInputFree(ctx, kAcpiCmdPort);
  ctx.machine.Out(kAcpiCmdPort, command);
}

void senddata62_66(Context& ctx, uint8_t data) {
  WaitInputFree(ctx, kAcpiCmdPort);
  ctx.machine.Out(kAcpiDataPort, data);
}

uint8_t readbyte62_66(Context& ctx) {
  WaitOutputFull(ctx, kAcpiCmdPort);
  return ctx.machine.In(kAcpiDataPort);
}

void PutECSpace(Context& ctx, uint8_t address, uint8_t value) {
  // An EC-space write is command 81h, then address and value as data bytes; GetECSpace sends 80h
  // and one data byte, then reads one byte back.
  sendcmd62_66(ctx, 0x81);
  senddata62_66(ctx, address);
  senddata62_66(ctx, value);
}

uint8_t GetECSpace(Context& ctx, uint8_t address) {
  sendcmd62_66(ctx, 0x80);
  senddata62_66(ctx, address);
  return readbyte62_66(ctx);
}

uint8_t GetRamData(Context& ctx, uint16_t address) {
  // Example: address 2002h puts 20h in F9h and 02h in FAh. F8h is written last, after the address
  // and space registers.
  PutECSpace(ctx, 0xF9, static_cast<uint8_t>(address >> 8));
  PutECSpace(ctx, 0xFA, static_cast<uint8_t>(address & 0xFF));
  PutECSpace(ctx, 0xFB, 0x00);  // EC RAM space
  PutECSpace(ctx, 0xF8, 0xB1);  // mailbox read; the result lands in F9h
  return GetECSpace(ctx, 0xF9);
}

bool putcmdAssign(Context& ctx, uint8_t command) {
  // Only putcmdAssign and getbyteAssign pass the wait's result on; putdataAssign reports true in
  // every case.
  const bool free = WaitInputFree(ctx, ctx.gParameter.cmd_port);
  ctx.machine.Out(ctx.gParameter.cmd_port, command);
  return free;
}

bool putdataAssign(Context& ctx, uint8_t data) {
  WaitInputFree(ctx, ctx.gParameter.cmd_port);
  ctx.machine.Out(ctx.gParameter.data_port, data);
  return true;
}

bool getbyteAssign(Context& ctx, uint8_t* out) {
  const bool full = WaitOutputFull(ctx, ctx.gParameter.cmd_port);
  *out = ctx.machine.In(ctx.gParameter.data_port);
  return full;
}

void DiscardPendingBytes(Context& ctx) {
  uint8_t byte = 0;
  // Stops at the first read whose wait gave up, or after kBlockSize reads.
  for (uint32_t n = 0; n < kBlockSize && getbyteAssign(ctx, &byte); ++n) {
  }
}

void GetMBProjectName(Context& ctx, IdentityText& buffer) { ReadIdentity(ctx, 0x92, buffer); }

void GetMBVersion(Context& ctx, IdentityText& buffer) { ReadIdentity(ctx, 0x93, buffer); }

void ShowMBProjectName(Context& ctx, IdentityText& buffer) {
  uint8_t stale = 0;
  getbyteAssign(ctx, &stale);  // a byte left in the data port would shift the answer
  GetMBProjectName(ctx, buffer);
  ShowIdentity(ctx, "M/B  EC Project: ", buffer);
}

void ShowMBVersion(Context& ctx, IdentityText& buffer) {
  uint8_t stale = 0;
  getbyteAssign(ctx, &stale);
  GetMBVersion(ctx, buffer);
  ShowIdentity(ctx, "M/B  EC Version: 1.", buffer);
}

void SetIO_Port(Context& ctx, uint8_t number) {
  struct PortPair {
    uint8_t data;
    uint8_t cmd;
  };
  static constexpr PortPair kPairs[] = {{0x60, 0x64}, {0x62, 0x66}, {0x68, 0x6C}, {0x6A, 0x6E}};
  // Numbers 0 to 3 pick a pair in table order. Numbers 4 and above fall back to 62h/66h, while
  // port_select keeps the number as given.
  const PortPair pair = number < 4 ? kPairs[number] : kPairs[1];
  ctx.gParameter.port_select = number;
  ctx.gParameter.data_port = pair.data;
  ctx.gParameter.cmd_port = pair.cmd;
}

void SysDelay(Context& ctx, uint32_t microseconds) { ctx.machine.SleepMicroseconds(microseconds); }

}  // namespace dravin64
