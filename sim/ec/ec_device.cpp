/*
 * Simulates the EC on its port pairs. Write sends a command-port byte to WriteCommand, which
 * either starts a command or, for flash commands, collects it as an argument. Data-port bytes go
 * to WriteData, which takes block-write payload, ACPI arguments or stray bytes. Once all arguments
 * have arrived, Execute runs the command, fills the channel's answer queue and logs an event. Read
 * gives status from ReadStatus or the next answer byte from ReadData. Channel 0 stays the ACPI
 * pair, and channel 1 is used only when SetFlashPair gives a different pair; the flash-only
 * commands act only after DEh DCh has set flash mode.
 */
#include "sim_ec/ec_device.h"

namespace sim_ec {
namespace {

constexpr uint16_t kAcpiData = 0x62;
constexpr uint16_t kAcpiCmd = 0x66;

// How each command byte is followed: argument bytes and the port they come on.
struct CommandShape {
  uint8_t opcode;
  // Number of argument bytes, at most 4 because Channel::args holds four; with 0, StartCommand
  // executes the command at once.
  uint8_t args;
  // True for the ACPI commands, whose arguments come on the data port; the others take theirs on
  // the command port, where WriteCommand collects them.
  bool args_on_data;
  bool flash_only;
};

// Searched linearly by ShapeOf; an opcode missing here is logged as unknown and stops any command
// being received.
constexpr CommandShape kCommands[] = {
    {0x80, 1, true, false},   // ACPI read EC space: address
    {0x81, 2, true, false},   // ACPI write EC space: address, value
    {0x92, 0, false, false},  // project name
    {0x93, 0, false, false},  // version
    {0xDE, 1, false, false},  // enter flash mode: DCh follows
    {0xFE, 0, false, false},  // end flash mode and run the EC code
    {0xF9, 0, false, false},  // quit flash mode
    {0x04, 0, false, true},   // part ID
    {0x05, 3, false, true},   // erase sector: block, page, 00h
    {0x02, 4, false, true},   // write block: 4-byte address, high byte first
    {0x03, 1, false, true},   // read block: block
};

const CommandShape* ShapeOf(uint8_t opcode) {
  for (const CommandShape& shape : kCommands)
    if (shape.opcode == opcode) return &shape;
  return nullptr;
}

// 4 blocks give 80h, 3 give 40h, any other count 00h; the constructor stores the code at EC RAM
// 2002h, where the mailbox can read it.
uint8_t RomSizeCode(uint32_t blocks) { return blocks == 4 ? 0x80 : blocks == 3 ? 0x40 : 0x00; }

}  // namespace

EcDevice::EcDevice(EventLog& log, uint32_t flash_blocks)
    : log_(log), flash_(flash_blocks), ram_(0x10000, 0) {
  channels_[0].data_port = kAcpiData;
  channels_[0].cmd_port = kAcpiCmd;
  ec_space_[0x10] = 0x01;  // on AC
  ram_[0x2002] = RomSizeCode(flash_blocks);
  part_id_ = {0x85, 0x12, 0x01};
  // With 3 or more blocks the part ID grows a fourth byte, e.g. 4 blocks answer 85h 12h 01h 04h.
  if (flash_blocks >= 3) part_id_.push_back(0x04);
}

void EcDevice::SetFlashPair(uint16_t data_port, uint16_t cmd_port) {
  // Passing 62h/66h back keeps one channel, so both roles share channel 0's state.
  two_channels_ = data_port != kAcpiData || cmd_port != kAcpiCmd;
  // Resetting the channel drops any pending command, answer or block write on the old flash pair.
  channels_[1] = Channel{};
  channels_[1].data_port = data_port;
  channels_[1].cmd_port = cmd_port;
}

int EcDevice::ChannelIndex(uint16_t port) const {
  // Channel 0 is checked first, so a port shared by both pairs goes to it: with SetFlashPair(62h,
  // 68h), 62h stays on channel 0 and 68h goes to channel 1.
  for (int i = 0; i < (two_channels_ ? 2 : 1); ++i)
    if (channels_[i].data_port == port || channels_[i].cmd_port == port) return i;
  return -1;
}

EcDevice::Channel* EcDevice::ChannelOf(uint16_t port) {
  const int i = ChannelIndex(port);
  return i < 0 ? nullptr : &channels_[i];
}

bool EcDevice::Decodes(uint16_t port) const { return ChannelIndex(port) >= 0; }

uint8_t EcDevice::Read(uint16_t port) {
  Channel* ch = ChannelOf(port);
  // Undecoded ports and a stopped EC read as a floating bus; these reads are not counted as status
  // reads.
  if (ch == nullptr || stopped_) return 0xFF;
  return port == ch->cmd_port ? ReadStatus(*ch) : ReadData(*ch);
}

void EcDevice::Write(uint16_t port, uint8_t value) {
  Channel* ch = ChannelOf(port);
  if (ch == nullptr) return;
  if (stopped_) {
    log_.Add(EcEvent(EcOp::kLostWrite, port, value, port));
    return;
  }
  if (port == ch->cmd_port) WriteCommand(*ch, value);
  else WriteData(*ch, value);
  // Every accepted byte makes the next busy_polls_ status reads show IBF, e.g. SetBusyPolls(2)
  // gives two reads of 02h before the real status.
  ch->busy = busy_polls_;
}

uint8_t EcDevice::ReadStatus(Channel& ch) {
  ++status_reads_;
  uint8_t status = 0;
  // Busy wins over a waiting answer; the fault flags are applied afterwards, so StickIbf and
  // HideObf override both.
  if (ch.busy > 0) {
    --ch.busy;
    status = kIbf;
  } else if (ch.answer_pos < ch.answer.size()) {
    status = kObf;
  }
  if (stick_ibf_) status |= kIbf;
  if (hide_obf_) status &= static_cast<uint8_t>(~kObf);
  return status;
}

uint8_t EcDevice::ReadData(Channel& ch) {
  if (ch.answer_pos < ch.answer.size()) {
    ch.last_data = ch.answer[ch.answer_pos++];
    // After the last byte the queue is emptied; later reads repeat last_data, so a sixth read
    // after a five-byte answer returns the fifth byte again.
    if (ch.answer_pos == ch.answer.size()) {
      ch.answer.clear();
      ch.answer_pos = 0;
    }
  }
  return ch.last_data;
}

void EcDevice::WriteCommand(Channel& ch, uint8_t value) {
  ch.write_left = 0;  // a command ends a block write's data, complete or not
  // While a command-port-argument command such as 05h waits, its bytes are never taken as opcodes;
  // a pending ACPI command is instead abandoned by any command byte.
  if (ch.receiving && !ch.args_on_data) {
    ch.args[ch.args_have++] = value;
    if (ch.args_have == ch.args_need) Execute(ch);
    return;
  }
  StartCommand(ch, value);
}

void EcDevice::WriteData(Channel& ch, uint8_t value) {
  // Block-write data takes priority over everything else on the data port. Program's result is not
  // checked, so bytes past the flash end are dropped but still counted in the event's b.
  if (ch.write_left > 0) {
    flash_.Program(ch.write_address++, value);
    --ch.write_left;
    ++log_.at(ch.write_event).b;
  } else if (ch.receiving && ch.args_on_data) {
    ch.args[ch.args_have++] = value;
    if (ch.args_have == ch.args_need) Execute(ch);
  } else {
    Note(ch, EcOp::kStrayData, value);
  }
}

void EcDevice::StartCommand(Channel& ch, uint8_t opcode) {
  // Any unread answer is dropped before the new opcode is even looked up.
  ch.answer.clear();
  ch.answer_pos = 0;
  const CommandShape* shape = ShapeOf(opcode);
  if (shape == nullptr) {
    // Clearing receiving abandons any half-received command.
    ch.receiving = false;
    Note(ch, EcOp::kUnknown, opcode);
    return;
  }
  ch.receiving = true;
  ch.opcode = opcode;
  ch.args_have = 0;
  ch.args_need = shape->args;
  ch.args_on_data = shape->args_on_data;
  if (ch.args_need == 0) Execute(ch);
}

void EcDevice::Execute(Channel& ch) {
  // Cleared first, so the next command-port byte starts a new command.
  ch.receiving = false;
  const uint8_t* args = ch.args;
  switch (ch.opcode) {
    case 0x80: {
      const uint8_t value = ec_space_[args[0]];
      ch.answer.assign(1, value);
      Note(ch, EcOp::kEcRead, args[0], value);
      return;
    }
    case 0x81:
      ec_space_[args[0]] = args[1];
      Note(ch, EcOp::kEcWrite, args[0], args[1]);
      // Runs after the kEcWrite event, so a mailbox kRamRead always follows it in the log.
      EcSpaceWritten(args[0], args[1]);
      return;
    case 0x92:
      Note(ch, EcOp::kProjectName);
      Answer(ch, project_name_);
      return;
    case 0x93:
      Note(ch, EcOp::kVersion);
      Answer(ch, version_);
      return;
    case 0xDE:
      // A wrong second byte is logged as unknown DEh and leaves flash mode as it was.
      if (args[0] != 0xDC) {
        Note(ch, EcOp::kUnknown, 0xDE);
        return;
      }
      flash_mode_ = true;
      Note(ch, EcOp::kEnterFlash);
      return;
    case 0xFE:
      flash_mode_ = false;
      Note(ch, EcOp::kEndFlashAndRun);
      return;
    case 0xF9:
      flash_mode_ = false;
      Note(ch, EcOp::kQuitFlash);
      return;
    default:
      // Flash-only opcodes outside flash mode do nothing but log kIgnored.
      if (!flash_mode_) Note(ch, EcOp::kIgnored, ch.opcode);
      else ExecuteFlashCommand(ch);
  }
}

void EcDevice::ExecuteFlashCommand(Channel& ch) {
  const uint8_t* args = ch.args;
  switch (ch.opcode) {
    case 0x04:
      Note(ch, EcOp::kPartId);
      ch.answer = part_id_;
      return;
    case 0x05:
      // Block 1, page 4 gives 10400h, which lies in sector 41h; pages step 256 bytes and sectors 1
      // KB, so pages 0–3 erase the same sector. The third argument is not used.
      flash_.EraseSector(args[0] * EcFlash::kBlockSize + args[1] * 256u);
      Note(ch, EcOp::kErase, args[0], args[1]);
      return;
    case 0x02: {
      // Big-endian: arguments 00h 01h 00h 00h give 10000h, block 1.
      const uint32_t address = static_cast<uint32_t>(args[0]) << 24 | args[1] << 16 | args[2] << 8 | args[3];
      ch.write_address = address;
      // The data phase expects a full block on the data port; a command byte ends it early.
      ch.write_left = EcFlash::kBlockSize;
      // The event index is kept so WriteData can count received bytes into its b field.
      ch.write_event = Note(ch, EcOp::kWrite, address / EcFlash::kBlockSize, 0);
      return;
    }
    case 0x03:
      Note(ch, EcOp::kRead, args[0]);
      // Appends to the answer StartCommand emptied, so the answer is exactly this block, with FFh
      // for blocks beyond the flash.
      flash_.ReadInto(args[0] * EcFlash::kBlockSize, EcFlash::kBlockSize, ch.answer);
      return;
  }
}

// Each character becomes one answer byte, with nothing appended.
void EcDevice::Answer(Channel& ch, const std::string& bytes) { ch.answer.assign(bytes.begin(), bytes.end()); }

// Writing B1h to F8h runs the mailbox: F9h:FAh address, FBh space (00h RAM);
// the byte read lands in F9h.
void EcDevice::EcSpaceWritten(uint8_t address, uint8_t value) {
  if (address != 0xF8 || value != 0xB1 || ec_space_[0xFB] != 0x00) return;
  // F9h holds the high byte and FAh the low byte: F9h=20h, FAh=02h reads RAM 2002h. The result
  // replaces F9h for the host to fetch with 80h F9h.
  const uint16_t ram_address = static_cast<uint16_t>(ec_space_[0xF9] << 8 | ec_space_[0xFA]);
  ec_space_[0xF9] = ram_[ram_address];
  // Logged on the ACPI command port whichever channel wrote F8h.
  log_.Add(EcEvent(EcOp::kRamRead, ram_address, ram_[ram_address], kAcpiCmd));
}

size_t EcDevice::Note(const Channel& ch, EcOp op, uint32_t a, uint32_t b) {
  // Returns the event index so callers can update the event later.
  return log_.Add(EcEvent(op, a, b, ch.cmd_port));
}

}  // namespace sim_ec
