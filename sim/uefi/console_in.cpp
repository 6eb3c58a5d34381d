/*
 * Feeds scripted input to the driver through the simple text input protocol. The EFIAPI stubs find
 * the ConsoleIn from This and forward each call to it. Each queue entry is either a key or a
 * not-ready marker, and most reads remove one entry. CheckKey leaves a waiting key in place so
 * that the following ReadKeyStroke can take it.
 */
#include "sim/uefi/console_in.h"

#include "sim/uefi/failure.h"

namespace sim {
namespace {

using Instance = ProtocolInstance<EFI_SIMPLE_TEXT_INPUT_PROTOCOL, ConsoleIn>;

// ProtocolInstance::From recovers the owning ConsoleIn from the table pointer the driver passes
// back.
EFI_STATUS EFIAPI ResetMember(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, BOOLEAN) { return Instance::From(This)->Reset(); }
EFI_STATUS EFIAPI ReadKeyStrokeMember(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *key) {
  return Instance::From(This)->ReadKeyStroke(key);
}

}  // namespace

ConsoleIn::ConsoleIn() {
  protocol_.self = this;
  protocol_.proto = {ResetMember, ReadKeyStrokeMember, this};  // WaitForKey: any unique pointer
}

void ConsoleIn::PushKey(EFI_INPUT_KEY key) { queue_.push_back({false, key}); }
void ConsoleIn::PushChar(CHAR16 ch) { PushKey({SCAN_NULL, ch}); }
void ConsoleIn::PushScan(UINT16 scanCode) { PushKey({scanCode, CHAR_NULL}); }

void ConsoleIn::PushText(std::u16string_view text) {
  for (CHAR16 ch : text) PushChar(ch);
}

void ConsoleIn::PushText(std::string_view ascii) {
  // Each byte becomes one character. Going through unsigned char keeps bytes above 7Fh from
  // sign-extending, so they map to U+0080 to U+00FF.
  for (char ch : ascii) PushChar(static_cast<CHAR16>(static_cast<unsigned char>(ch)));
}

void ConsoleIn::PushNotReady(size_t count) {
  for (size_t i = 0; i < count; ++i) queue_.push_back({true, {}});
}

size_t ConsoleIn::KeysPending() const {
  size_t keys = 0;
  // Not-ready markers are not counted as keys.
  for (const Entry &entry : queue_) keys += entry.notReady ? 0 : 1;
  return keys;
}

EFI_STATUS ConsoleIn::ReportEmpty(const char *what) {
  // The count is raised before reporting, so EmptyReads includes empty waits from CheckKey as well
  // as empty ReadKeyStroke calls.
  ++emptyReads_;
  ReportFailure(std::string(what) + " with no key left in the script (" + std::to_string(consumed_) +
                (consumed_ == 1 ? " key was read" : " keys were read") +
                "): the code under test waits for a key the test did not give");
  return EFI_DEVICE_ERROR;
}

EFI_STATUS ConsoleIn::CheckKey() {
  if (queue_.empty()) return ReportEmpty("a wait for a key");
  // A key at the front stays queued for the ReadKeyStroke that normally follows a successful wait.
  if (!queue_.front().notReady) return EFI_SUCCESS;
  queue_.pop_front();
  return EFI_NOT_READY;
}

EFI_STATUS ConsoleIn::ReadKeyStroke(EFI_INPUT_KEY *key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  if (queue_.empty()) return ReportEmpty("ReadKeyStroke");
  // The front entry is taken whether it is a key or a marker, so each marker answers exactly one
  // read.
  Entry entry = queue_.front();
  queue_.pop_front();
  if (entry.notReady) return EFI_NOT_READY;
  *key = entry.key;
  // Only delivered keys count here; not-ready answers and empty reads do not.
  ++consumed_;
  return EFI_SUCCESS;
}

// The scripted keys stand for keys typed later, so a reset keeps them.
EFI_STATUS ConsoleIn::Reset() { return EFI_SUCCESS; }

}  // namespace sim
