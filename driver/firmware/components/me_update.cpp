// The native ME update with its progress poll, and the ME sub-region family.
#include "firmware/components/me_update.h"

#include "control/output/capsule_progress.h"
#include "base/console.h"
#include "base/log.h"
#include "base/timing.h"
#include "firmware/platform/hook_points.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// The pause between two progress queries in UpdateNativeMe's poll loop, so the firmware is asked
// about once a second.
constexpr UINT32 kPollDelayMs = 1000;

// The screen lines of every member, with its name in them.
constexpr const CHAR16 *kStartLine = u"\r\n                           Start %s Update\r\n";
// Starts with a bare carriage return so it overwrites the "Updating Native ME nn%" line, which the
// poll loop leaves without a newline.
constexpr const CHAR16 *kCompletedLine = u"\r                           Update %s completed.\r\n";
constexpr const CHAR16 *kFailedLine = u"\r\n                           Update %s failed!\r\n";

using MeSubRegionWriter = BOOLEAN (*)(const VOID *Data, UINT32 Size);

// One row per sub-region; UpdateMeSubRegion takes its trace name, writer, progress stage and
// screen name from it and nothing else.
struct MeSubRegion {
  const CHAR8 *Routine;
  MeSubRegionWriter Write;  // NULL: the retimer, written with its parameters
  UINT32 ProgressStage;
  const CHAR16 *Name;
};

constexpr MeSubRegion kIsh = {"UpdateIsh", SMI_WriteIsh, CAPSULE_PROGRESS_ISH, u"ISH (Integrated Sensor Hub)"};
constexpr MeSubRegion kPdt = {"UpdatePdt", SMI_WritePdt, CAPSULE_PROGRESS_PDT, u"PDT (Platform Descriptor Table)"};
constexpr MeSubRegion kIom = {"UpdateIom", SMI_WriteIom, CAPSULE_PROGRESS_IOM, u"IOM (I/O Manageability)"};
constexpr MeSubRegion kMgphy = {"UpdateMgphy", SMI_WriteMgphy, CAPSULE_PROGRESS_MGPHY, u"MGPHY (MG PHY)"};
constexpr MeSubRegion kTbt = {"UpdateTbt", SMI_WriteTbt, CAPSULE_PROGRESS_TBT, u"TBT (Integrated Thunderbolt)"};
// With no writer, this row sends UpdateMeSubRegion down the SMI_WriteRetimer branch, the only one
// that uses the caller's RetimerWord and RetimerByte.
constexpr MeSubRegion kRetimer = {"UpdateRetimer", NULL, CAPSULE_PROGRESS_RETIMER, u"Retimer"};

// Only prints and optionally waits for a key; the caller still has to return the failure itself.
VOID ShowFailure(const CHAR16 *Name, BOOLEAN PauseOnFailure) {
  PrintScreenMessage(kFailedLine, Name);
  if (!PauseOnFailure) return;
  PrintScreenMessage(u"Press any key to continue...\r\n");
  PauseWithHookPoint();
}

// The shared body of every sub-region update: start line, one write, then either the failure path
// or the completed line. Sub-region writes report no progress, so on success the stage is credited
// with the full Size at once.
BOOLEAN UpdateMeSubRegion(const MeSubRegion &Member, const UINT8 *Data, UINT32 Size, UINT16 RetimerWord,
                          UINT8 RetimerByte, BOOLEAN PauseOnFailure) {
  TraceEnter(Member.Routine);
  PrintScreenMessage(kStartLine, Member.Name);
  const BOOLEAN Written = Member.Write != NULL ? Member.Write(Data, Size)
                                               : SMI_WriteRetimer(Data, Size, RetimerWord, RetimerByte);
  if (!Written) {
    ShowFailure(Member.Name, PauseOnFailure);
    return ZentiFail(Member.Routine, u"Update filed");
  }
  UpdateCapsuleUpdatePercentage(Member.ProgressStage, Size);
  PrintScreenMessage(kCompletedLine, Member.Name);
  PrintScreenMessage(u"\r\n");
  TraceExit(Member.Routine);
  return TRUE;
}

}  // namespace

// Writes the image once, then polls the firmware's percentage, feeding the capsule progress until
// 100 or a failed query.
BOOLEAN UpdateNativeMe(const UINT8 *Data, UINT32 Size, const EFI_GUID *OemIdGuid, BOOLEAN PauseOnFailure) {
  static const CHAR8 Name[] = "UpdateNativeMe";
  static const CHAR16 Member[] = u"Native ME";
  TraceEnter(Name);
  PrintScreenMessage(kStartLine, Member);
  if (!SMI_WriteIntelNativeMe(Data, Size, OemIdGuid)) {
    ShowFailure(Member, PauseOnFailure);
    return ZentiFail(Name, u"Update filed");
  }
  // The firmware updates the ME on its own; its progress is asked for until
  // it reports 100 percent or the query fails.
  for (;;) {
    UINT8 Percentage = 0;
    // A failed query leaves the loop for the failure path below, even after earlier progress was
    // reported.
    if (!SMI_QueryUpdatePercentage(&Percentage)) break;
    // Uses >= rather than ==, so a value above 100 also ends the poll as success, and the stage is
    // credited with the full Size.
    if (Percentage >= 100) {
      UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_NATIVE_ME, Size);
      PrintScreenMessage(kCompletedLine, Member);
      PrintScreenMessage(u"\r\n");
      TraceExit(Name);
      return TRUE;
    }
    // Dividing first keeps the product within UINT32, since Size/100*Percentage stays at most Size
    // for Percentage <= 100. For example, Size 5000050 at 37 percent gives 50000*37 = 1850000; the
    // remainder 50 is dropped.
    UpdateCapsuleUpdatePercentage(CAPSULE_PROGRESS_NATIVE_ME, Size / 100 * Percentage);
    PrintScreenMessage(u"\r                           Updating Native ME %3d%%", Percentage);
    DelayMilliseconds(kPollDelayMs);
  }
  ShowFailure(Member, PauseOnFailure);
  LogMessage(LogLevelDetail, u"Update failed, continue to update BIOS\r\n");
  return ZentiFail(Name, u"Update failed");
}

BOOLEAN UpdateIsh(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure) {
  // Sub-region writers other than the retimer ignore the two retimer values, so zeros are passed.
  return UpdateMeSubRegion(kIsh, Data, Size, 0, 0, PauseOnFailure);
}
BOOLEAN UpdatePdt(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure) {
  return UpdateMeSubRegion(kPdt, Data, Size, 0, 0, PauseOnFailure);
}
BOOLEAN UpdateIom(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure) {
  return UpdateMeSubRegion(kIom, Data, Size, 0, 0, PauseOnFailure);
}
BOOLEAN UpdateMgphy(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure) {
  return UpdateMeSubRegion(kMgphy, Data, Size, 0, 0, PauseOnFailure);
}
BOOLEAN UpdateTbt(const UINT8 *Data, UINT32 Size, BOOLEAN PauseOnFailure) {
  return UpdateMeSubRegion(kTbt, Data, Size, 0, 0, PauseOnFailure);
}
BOOLEAN UpdateRetimer(const UINT8 *Data, UINT32 Size, UINT16 RetimerWord, UINT8 RetimerByte, BOOLEAN PauseOnFailure) {
  return UpdateMeSubRegion(kRetimer, Data, Size, RetimerWord, RetimerByte, PauseOnFailure);
}
