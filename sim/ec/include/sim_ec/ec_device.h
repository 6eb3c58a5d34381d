// An ITE embedded controller at the port level. It answers on the ACPI pair
// 62h/66h and on a flash pair (the same by default): status register (OBF,
// IBF), data port, the ACPI read and write commands with the EC RAM mailbox,
// the project-name and version queries and the flash-mode commands.
//
// Its flash-mode firmware is this simulator's own: a new command byte drops
// any answer still waiting, the address bytes of a flash command come on the
// command port, and blocks beyond the flash read FFh and take no writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_ec/ec_flash.h"
#include "sim_ec/event_log.h"

namespace sim_ec {

inline constexpr uint8_t kObf = 0x01;
inline constexpr uint8_t kIbf = 0x02;

class EcDevice {
 public:
  EcDevice(EventLog& log, uint32_t flash_blocks);

  // Set-up.
  void SetFlashPair(uint16_t data_port, uint16_t cmd_port);
  void SetProjectName(std::string answer) { project_name_ = std::move(answer); }
  void SetVersion(std::string answer) { version_ = std::move(answer); }
  void SetPartId(std::vector<uint8_t> answer) { part_id_ = std::move(answer); }
  void SetEcSpace(uint8_t address, uint8_t value) { ec_space_[address] = value; }
  uint8_t EcSpace(uint8_t address) const { return ec_space_[address]; }
  void SetRam(uint16_t address, uint8_t value) { ram_[address] = value; }
  // Status polls that see IBF set (and no OBF) after each byte the host writes.
  void SetBusyPolls(uint32_t polls) { busy_polls_ = polls; }
  EcFlash& flash() { return flash_; }

  // Faults.
  void StickIbf(bool on = true) { stick_ibf_ = on; }
  void HideObf(bool on = true) { hide_obf_ = on; }
  // The EC goes silent: its ports float (read FFh) and writes are lost.
  void StopAnswering() { stopped_ = true; }

  // Port side.
  bool Decodes(uint16_t port) const;
  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  bool in_flash_mode() const { return flash_mode_; }
  uint64_t status_reads() const { return status_reads_; }

 private:
  struct Channel {
    uint16_t data_port = 0;
    uint16_t cmd_port = 0;
    std::vector<uint8_t> answer;  // bytes for the host, read from answer_pos on
    size_t answer_pos = 0;
    uint8_t last_data = 0;
    uint32_t busy = 0;
    // The command being received.
    bool receiving = false;
    uint8_t opcode = 0;
    uint8_t args[4] = {};
    uint32_t args_have = 0;
    uint32_t args_need = 0;
    bool args_on_data = false;
    // Data phase of a block write.
    uint32_t write_left = 0;
    uint32_t write_address = 0;
    size_t write_event = 0;
  };

  int ChannelIndex(uint16_t port) const;
  Channel* ChannelOf(uint16_t port);
  uint8_t ReadStatus(Channel& ch);
  uint8_t ReadData(Channel& ch);
  void WriteCommand(Channel& ch, uint8_t value);
  void WriteData(Channel& ch, uint8_t value);
  void StartCommand(Channel& ch, uint8_t opcode);
  void Execute(Channel& ch);
  void ExecuteFlashCommand(Channel& ch);
  void Answer(Channel& ch, const std::string& bytes);
  void EcSpaceWritten(uint8_t address, uint8_t value);
  size_t Note(const Channel& ch, EcOp op, uint32_t a = 0, uint32_t b = 0);

  EventLog& log_;
  EcFlash flash_;
  Channel channels_[2];
  bool two_channels_ = false;
  uint8_t ec_space_[256] = {};
  std::vector<uint8_t> ram_;
  std::string project_name_ = "PRJ-K52$";
  std::string version_ = "3.05$";
  std::vector<uint8_t> part_id_;
  uint32_t busy_polls_ = 0;
  bool stick_ibf_ = false;
  bool hide_obf_ = false;
  bool stopped_ = false;
  bool flash_mode_ = false;
  uint64_t status_reads_ = 0;
};

}  // namespace sim_ec
