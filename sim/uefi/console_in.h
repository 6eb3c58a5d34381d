// Console input from a scripted key queue. The driver polls ReadKeyStroke
// while it answers EFI_NOT_READY, so an empty queue must not answer that: it
// reports a failure and answers EFI_DEVICE_ERROR, and the test ends instead
// of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "sim/uefi/protocol_instance.h"
#include "uefi/protocols/simple_text_in.h"

namespace sim {

class ConsoleIn {
 public:
  ConsoleIn();
  ConsoleIn(const ConsoleIn &) = delete;
  ConsoleIn &operator=(const ConsoleIn &) = delete;

  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *Protocol() { return &protocol_.proto; }

  void PushKey(EFI_INPUT_KEY key);
  void PushChar(CHAR16 ch);                 // scan code 0
  void PushText(std::u16string_view text);  // one key per character
  void PushText(std::string_view ascii);
  void PushScan(UINT16 scanCode);           // character 0
  // The next count reads answer EFI_NOT_READY (to test polling loops).
  void PushNotReady(size_t count = 1);

  size_t KeysConsumed() const { return consumed_; }  // keys handed out
  size_t KeysPending() const;                        // keys not yet read
  size_t EmptyReads() const { return emptyReads_; }  // reads that found the queue empty

  // Protocol semantics.
  EFI_STATUS ReadKeyStroke(EFI_INPUT_KEY *key);
  EFI_STATUS Reset();
  // The WaitForKey event: EFI_SUCCESS when a key is next (left in the queue),
  // EFI_NOT_READY for a scripted not-ready entry (taken), and like
  // ReadKeyStroke a failure and EFI_DEVICE_ERROR when the queue is empty.
  EFI_STATUS CheckKey();

 private:
  struct Entry {
    bool notReady;
    EFI_INPUT_KEY key;
  };
  using Wrapped = ProtocolInstance<EFI_SIMPLE_TEXT_INPUT_PROTOCOL, ConsoleIn>;

  EFI_STATUS ReportEmpty(const char *what);

  Wrapped protocol_{};
  std::deque<Entry> queue_;
  size_t consumed_ = 0;
  size_t emptyReads_ = 0;
};

}  // namespace sim
