// The boot and runtime services. They have no This pointer, so each finds
// the live platform; members the driver does not use answer EFI_UNSUPPORTED.
#include "sim/uefi/services.h"

#include <cstring>

#include "sim/uefi/crc32.h"
#include "sim/uefi/platform.h"

namespace sim {
namespace {

// The services have no This pointer, so each one reaches state through the platform that
// Platform::Current returns.
Platform &P() { return Platform::Current(); }

// Level 4 is TPL_APPLICATION in UEFI.
constexpr EFI_TPL kTplApplication = 4;
// RaiseTPL and RestoreTPL only record the level; no events are dispatched when it drops.
EFI_TPL gTpl = kTplApplication;
// One 64-bit counter serves both monotonic services. GetNextMonotonicCount returns it and then
// increments it, and GetNextHighMonotonicCount bumps its upper 32 bits. FillBootServices resets it
// to 0.
UINT64 gMonotonic = 0;

// ---- boot services ----

EFI_TPL EFIAPI RaiseTPL(EFI_TPL tpl) {
  // Any level is accepted and the previous one is returned, so a raise followed by a restore with
  // that value ends where it started.
  EFI_TPL old = gTpl;
  gTpl = tpl;
  return old;
}
VOID EFIAPI RestoreTPL(EFI_TPL tpl) { gTpl = tpl; }

EFI_STATUS EFIAPI AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                                EFI_PHYSICAL_ADDRESS *memory) {
  return P().Memory().AllocatePages(type, memoryType, pages, memory);
}
EFI_STATUS EFIAPI FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) { return P().Memory().FreePages(memory, pages); }
EFI_STATUS EFIAPI GetMemoryMap(UINTN *, EFI_MEMORY_DESCRIPTOR *, UINTN *, UINTN *, UINT32 *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE type, UINTN size, VOID **buffer) {
  return P().Memory().AllocatePool(type, size, buffer);
}
EFI_STATUS EFIAPI FreePool(VOID *buffer) { return P().Memory().FreePool(buffer); }

EFI_STATUS EFIAPI CreateEvent(UINT32, EFI_TPL, EFI_EVENT_NOTIFY, VOID *, EFI_EVENT *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetTimer(EFI_EVENT, EFI_TIMER_DELAY, UINT64) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SignalEvent(EFI_EVENT) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI CloseEvent(EFI_EVENT) { return EFI_UNSUPPORTED; }

// Only the console's WaitForKey event exists.
bool IsKeyEvent(EFI_EVENT event) { return event != nullptr && event == P().Keys().Protocol()->WaitForKey; }

EFI_STATUS EFIAPI WaitForEvent(UINTN count, EFI_EVENT *events, UINTN *index) {
  // Exactly one event is accepted, and it must be the console key event, since no other events can
  // be created.
  if (count != 1 || events == nullptr || index == nullptr) return EFI_INVALID_PARAMETER;
  if (!IsKeyEvent(events[0])) return EFI_UNSUPPORTED;
  EFI_STATUS status;
  // Polls the keyboard until it reports something other than EFI_NOT_READY. A status that is
  // neither that nor success is passed back, and index is then left unchanged.
  while ((status = P().Keys().CheckKey()) == EFI_NOT_READY) {
  }
  if (status == EFI_SUCCESS) *index = 0;
  return status;
}
EFI_STATUS EFIAPI CheckEvent(EFI_EVENT event) {
  if (!IsKeyEvent(event)) return EFI_UNSUPPORTED;
  return P().Keys().CheckKey();
}

EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE *handle, const EFI_GUID *protocol, EFI_INTERFACE_TYPE type,
                                           VOID *interface) {
  // Only EFI_NATIVE_INTERFACE is accepted, because the database keeps no interface type.
  if (type != EFI_NATIVE_INTERFACE) return EFI_INVALID_PARAMETER;
  return P().Protocols().Install(handle, protocol, interface);
}
EFI_STATUS EFIAPI ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *oldInterface,
                                             VOID *newInterface) {
  return P().Protocols().Reinstall(handle, protocol, oldInterface, newInterface);
}
EFI_STATUS EFIAPI UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *interface) {
  return P().Protocols().Uninstall(handle, protocol, interface);
}
EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface) {
  return P().Protocols().Handle(handle, protocol, interface);
}
EFI_STATUS EFIAPI RegisterProtocolNotify(const EFI_GUID *, EFI_EVENT, VOID **) { return EFI_UNSUPPORTED; }
// The search key is dropped. RegisterProtocolNotify is unsupported, and the database rejects every
// type except AllHandles and ByProtocol, so ByRegisterNotify always fails.
EFI_STATUS EFIAPI LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *, UINTN *size,
                               EFI_HANDLE *buffer) {
  return P().Protocols().LocateHandle(type, protocol, size, buffer);
}
EFI_STATUS EFIAPI LocateDevicePath(const EFI_GUID *protocol, EFI_DEVICE_PATH_PROTOCOL **path, EFI_HANDLE *device) {
  return P().Protocols().LocateDevicePath(protocol, path, device);
}
EFI_STATUS EFIAPI InstallConfigurationTable(const EFI_GUID *guid, VOID *table) {
  if (guid == nullptr) return EFI_INVALID_PARAMETER;
  return P().InstallConfigurationTable(*guid, table);
}

EFI_STATUS EFIAPI LoadImage(BOOLEAN, EFI_HANDLE, EFI_DEVICE_PATH_PROTOCOL *, VOID *, UINTN, EFI_HANDLE *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI StartImage(EFI_HANDLE, UINTN *, CHAR16 **) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Exit(EFI_HANDLE, EFI_STATUS, UINTN, CHAR16 *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI UnloadImage(EFI_HANDLE image) { return P().UnloadImage(image); }
EFI_STATUS EFIAPI ExitBootServices(EFI_HANDLE, UINTN) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI GetNextMonotonicCount(UINT64 *count) {
  if (count == nullptr) return EFI_INVALID_PARAMETER;
  *count = gMonotonic++;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Stall(UINTN microseconds) {
  P().Clock().Stall(microseconds);
  return EFI_SUCCESS;
}
// The watchdog request is accepted and ignored, so nothing ever fires.
EFI_STATUS EFIAPI SetWatchdogTimer(UINTN, UINT64, UINTN, CHAR16 *) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI ConnectController(EFI_HANDLE, EFI_HANDLE *, EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI DisconnectController(EFI_HANDLE, EFI_HANDLE, EFI_HANDLE) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface, EFI_HANDLE agent,
                               EFI_HANDLE controller, UINT32 attributes) {
  return P().Protocols().Open(handle, protocol, interface, agent, controller, attributes);
}
EFI_STATUS EFIAPI CloseProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, EFI_HANDLE agent, EFI_HANDLE controller) {
  return P().Protocols().Close(handle, protocol, agent, controller);
}
EFI_STATUS EFIAPI OpenProtocolInformation(EFI_HANDLE, const EFI_GUID *, EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **,
                                          UINTN *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID ***buffer, UINTN *count) {
  return P().Protocols().ProtocolsPerHandle(handle, buffer, count);
}
EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *, UINTN *count,
                                     EFI_HANDLE **buffer) {
  return P().Protocols().LocateHandleBuffer(type, protocol, count, buffer);
}
// The registration argument is ignored; the first handle in creation order that has the protocol
// answers.
EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID *protocol, VOID *, VOID **interface) {
  return P().Protocols().Locate(protocol, interface);
}
// One variadic stub serves both the install and the uninstall of multiple interfaces;
// FillBootServices casts it to the table's pointer type.
EFI_STATUS EFIAPI MultipleProtocolInterfaces(EFI_HANDLE, ...) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI CalculateCrc32(VOID *data, UINTN size, UINT32 *crc) {
  // A zero size is rejected along with null pointers.
  if (data == nullptr || size == 0 || crc == nullptr) return EFI_INVALID_PARAMETER;
  *crc = Crc32(data, size);
  return EFI_SUCCESS;
}
VOID EFIAPI CopyMemService(VOID *destination, VOID *source, UINTN length) {
  // memmove keeps overlapping copies correct. With length 0 no call is made, so null pointers
  // pass.
  if (length != 0) std::memmove(destination, source, length);
}
VOID EFIAPI SetMemService(VOID *buffer, UINTN size, UINT8 value) {
  if (size != 0) std::memset(buffer, value, size);
}
EFI_STATUS EFIAPI CreateEventEx(UINT32, EFI_TPL, EFI_EVENT_NOTIFY, const VOID *, const EFI_GUID *, EFI_EVENT *) {
  return EFI_UNSUPPORTED;
}

// ---- runtime services ----

EFI_STATUS EFIAPI GetTime(EFI_TIME *time, EFI_TIME_CAPABILITIES *capabilities) {
  if (time == nullptr) return EFI_INVALID_PARAMETER;
  *time = P().Clock().Now();
  // The capabilities report a resolution of 1, an accuracy field of 50,000,000 and SetsToZero
  // FALSE.
  if (capabilities != nullptr) *capabilities = {1, 50'000'000, FALSE};
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SetTime(EFI_TIME *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetWakeupTime(BOOLEAN *, BOOLEAN *, EFI_TIME *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetWakeupTime(BOOLEAN, EFI_TIME *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetVariable(CHAR16 *, const EFI_GUID *, UINT32 *, UINTN *, VOID *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetNextVariableName(UINTN *, CHAR16 *, EFI_GUID *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetVariable(CHAR16 *, const EFI_GUID *, UINT32, UINTN, VOID *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetNextHighMonotonicCount(UINT32 *count) {
  if (count == nullptr) return EFI_INVALID_PARAMETER;
  // Adding 1 << 32 raises the upper half and leaves the lower half unchanged. Example: after three
  // GetNextMonotonicCount calls the counter is 3. This call makes it 0x100000003 and returns 1,
  // and the next GetNextMonotonicCount returns 0x100000003.
  gMonotonic += UINT64{1} << 32;
  *count = static_cast<UINT32>(gMonotonic >> 32);
  return EFI_SUCCESS;
}
// The reset type is recorded on the platform and the call returns, so the caller keeps running.
VOID EFIAPI ResetSystem(EFI_RESET_TYPE type, EFI_STATUS, UINTN, VOID *) { P().RecordReset(type); }
// Takes no arguments; FillRuntimeServices stores it in each table member whose field is an untyped
// pointer.
EFI_STATUS EFIAPI UnsupportedRuntimeCall() { return EFI_UNSUPPORTED; }

}  // namespace

// HeaderSize and the CRC both use size, which both fill functions pass as the whole table, so the
// CRC covers every member. CRC32 is zeroed before the sum because it lies inside the summed bytes.
// Call this only after every other field is set, or the stored CRC no longer matches.
void SealTableHeader(EFI_TABLE_HEADER &header, uint64_t signature, uint32_t size) {
  header.Signature = signature;
  // The major revision goes in the upper 16 bits and the minor in the lower: 2 and 70.
  header.Revision = (2u << 16) | 70u;
  header.HeaderSize = size;
  header.CRC32 = 0;
  header.Reserved = 0;
  header.CRC32 = Crc32(&header, size);
}

void FillBootServices(EFI_BOOT_SERVICES &t) {
  // The table is zeroed, and the TPL and the monotonic counter are reset, so each fill starts from
  // the same state.
  t = EFI_BOOT_SERVICES{};
  gTpl = kTplApplication;
  gMonotonic = 0;
  t.RaiseTPL = RaiseTPL;
  t.RestoreTPL = RestoreTPL;
  t.AllocatePages = AllocatePages;
  t.FreePages = FreePages;
  t.GetMemoryMap = GetMemoryMap;
  t.AllocatePool = AllocatePool;
  t.FreePool = FreePool;
  t.CreateEvent = CreateEvent;
  t.SetTimer = SetTimer;
  t.WaitForEvent = WaitForEvent;
  t.SignalEvent = SignalEvent;
  t.CloseEvent = CloseEvent;
  t.CheckEvent = CheckEvent;
  t.InstallProtocolInterface = InstallProtocolInterface;
  t.ReinstallProtocolInterface = ReinstallProtocolInterface;
  t.UninstallProtocolInterface = UninstallProtocolInterface;
  t.HandleProtocol = HandleProtocol;
  t.Reserved = nullptr;
  t.RegisterProtocolNotify = RegisterProtocolNotify;
  t.LocateHandle = LocateHandle;
  t.LocateDevicePath = LocateDevicePath;
  t.InstallConfigurationTable = InstallConfigurationTable;
  t.LoadImage = LoadImage;
  t.StartImage = StartImage;
  t.Exit = Exit;
  t.UnloadImage = UnloadImage;
  t.ExitBootServices = ExitBootServices;
  t.GetNextMonotonicCount = GetNextMonotonicCount;
  t.Stall = Stall;
  t.SetWatchdogTimer = SetWatchdogTimer;
  t.ConnectController = ConnectController;
  t.DisconnectController = DisconnectController;
  t.OpenProtocol = OpenProtocol;
  t.CloseProtocol = CloseProtocol;
  t.OpenProtocolInformation = OpenProtocolInformation;
  t.ProtocolsPerHandle = ProtocolsPerHandle;
  t.LocateHandleBuffer = LocateHandleBuffer;
  t.LocateProtocol = LocateProtocol;
  t.InstallMultipleProtocolInterfaces = reinterpret_cast<VOID *>(MultipleProtocolInterfaces);
  t.UninstallMultipleProtocolInterfaces = reinterpret_cast<VOID *>(MultipleProtocolInterfaces);
  t.CalculateCrc32 = CalculateCrc32;
  t.CopyMem = CopyMemService;
  t.SetMem = SetMemService;
  t.CreateEventEx = CreateEventEx;
  // Sealed last, after every member is set, so the CRC covers the final contents.
  SealTableHeader(t.Hdr, EFI_BOOT_SERVICES_SIGNATURE, sizeof t);
}

void FillRuntimeServices(EFI_RUNTIME_SERVICES &t) {
  constexpr uint64_t kRuntimeServicesSignature = 0x56524553544e5552ULL;  // "RUNTSERV"
  // One stub serves the members whose table fields are untyped pointers.
  auto *unsupported = reinterpret_cast<VOID *>(UnsupportedRuntimeCall);
  t = EFI_RUNTIME_SERVICES{};
  t.GetTime = GetTime;
  t.SetTime = SetTime;
  t.GetWakeupTime = GetWakeupTime;
  t.SetWakeupTime = SetWakeupTime;
  t.SetVirtualAddressMap = unsupported;
  t.ConvertPointer = unsupported;
  t.GetVariable = GetVariable;
  t.GetNextVariableName = GetNextVariableName;
  t.SetVariable = SetVariable;
  t.GetNextHighMonotonicCount = GetNextHighMonotonicCount;
  t.ResetSystem = ResetSystem;
  t.UpdateCapsule = unsupported;
  t.QueryCapsuleCapabilities = unsupported;
  t.QueryVariableInfo = unsupported;
  SealTableHeader(t.Hdr, kRuntimeServicesSignature, sizeof t);
}

}  // namespace sim
