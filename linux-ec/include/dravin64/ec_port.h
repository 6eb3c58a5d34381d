// Byte transfers with the EC over I/O port pairs, the ACPI EC space, the EC
// RAM mailbox and the identity queries. Every wait is a busy poll of the
// status port bounded by a poll count; a wait that gives up still performs
// its transfer.
#pragma once

#include <cstdint>

#include "dravin64/context.h"

namespace dravin64 {

inline constexpr uint8_t kStatusObf = 0x01;  // a byte waits for the host
inline constexpr uint8_t kStatusIbf = 0x02;  // the EC has not taken the last byte
inline constexpr uint32_t kPollLimit = 100000;

inline constexpr uint16_t kAcpiDataPort = 0x62;
inline constexpr uint16_t kAcpiCmdPort = 0x66;

inline constexpr uint16_t kEcSpaceAcState = 0x10;  // bit 0: on AC
inline constexpr uint16_t kEcRamRomSize = 0x2002;  // high nibble: flash size

inline constexpr int kIdentityMax = 16;  // bytes of a project name or version
using IdentityText = char[kIdentityMax + 1];

// Fixed ACPI pair 62h/66h.
void sendcmd62_66(Context& ctx, uint8_t command);
void senddata62_66(Context& ctx, uint8_t data);
uint8_t readbyte62_66(Context& ctx);
void PutECSpace(Context& ctx, uint8_t address, uint8_t value);
uint8_t GetECSpace(Context& ctx, uint8_t address);
uint8_t GetRamData(Context& ctx, uint16_t address);

// Selected pair (gParameter).
bool putcmdAssign(Context& ctx, uint8_t command);
bool putdataAssign(Context& ctx, uint8_t data);
bool getbyteAssign(Context& ctx, uint8_t* out);
// Reads and throws away waiting bytes until none is left; bounded so an EC
// whose status reads as always full cannot hold the run forever.
void DiscardPendingBytes(Context& ctx);

void GetMBProjectName(Context& ctx, IdentityText& buffer);
void GetMBVersion(Context& ctx, IdentityText& buffer);
void ShowMBProjectName(Context& ctx, IdentityText& buffer);
void ShowMBVersion(Context& ctx, IdentityText& buffer);

void SetIO_Port(Context& ctx, uint8_t number);
void SysDelay(Context& ctx, uint32_t microseconds);

}  // namespace dravin64
