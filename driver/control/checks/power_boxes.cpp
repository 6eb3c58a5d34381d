/*
 * Defines the red boxes shown when AC power or the battery is not ready for a flash, and picks one
 * from the power check's verdict. Each verdict status maps through kVerdictBoxes to a Quor box, a
 * long warning and a short warning. ShowQuorPowerBox and ShowDefaultPowerBox return TRUE for a
 * verdict without a row, and FALSE after showing a box. The texts are built from fixed 80-column
 * rows and checked at compile time.
 */
#include "control/checks/power_boxes.h"

#include "control/checks/red_box.h"

namespace {

#define FRAME_ROW u"#==============================================================================#"
#define EMPTY_ROW u"#                                                                              #"
#define QUOR_HEAD u"#===================================== ERROR ==================================#"
// The shared tail: an empty row, the not-performed and key-prompt rows, then the frame.
#define QUOR_TAIL                                                                      \
  EMPTY_ROW u"# ROM update not performed.                                                    #" \
            u"# press any key to exit.                                                       #" FRAME_ROW

constexpr const CHAR16 *kAcAdapterBox =
    QUOR_HEAD u"# An External power adapter must be connected.                                 #" QUOR_TAIL;
constexpr const CHAR16 *kBatteryMissingBox =
    QUOR_HEAD u"# Battery must be installed.                                                   #" QUOR_TAIL;
constexpr const CHAR16 *kBatteryLowBox =
    QUOR_HEAD u"# Battery capacity too low.                                                    #" QUOR_TAIL;

// Holds a %3d%% format for the capacity bound, so its raw text is longer than its printed rows.
constexpr const CHAR16 *kKelmiraBox =
    u"#==================================== ERROR ===================================#" EMPTY_ROW
    u"#                         System must plug-in AC cord                          #"
    u"#                and DC capacity should over %3d%% during flash BIOS            #" EMPTY_ROW FRAME_ROW;

// Two rows shared by the long no-AC and no-battery boxes.
#define BOTH_NEEDED                                                                    \
  u"# This process requires AC power and a charged battery to avoid an accidental  #" \
  u"# power-off during an update.                                                  #"

constexpr const CHAR16 *kLongNoAcBox =
    FRAME_ROW u"#                       Warning: No AC Connected                               #" BOTH_NEEDED FRAME_ROW;
constexpr const CHAR16 *kLongNoBatteryBox =
    FRAME_ROW u"#                       Warning: No Battery Connected                          #" BOTH_NEEDED FRAME_ROW;
constexpr const CHAR16 *kLongBatteryLowBox =
    FRAME_ROW u"#                       Warning: Battery Too Low                               #"
    u"# This process requires AC power and a charged battery to avoid an accidental  #"
    u"# power-off during an update. Connect the AC adapter and make sure a charged   #"
    u"# battery is in the computer.                                                  #" FRAME_ROW;
constexpr const CHAR16 *kShortNoAcBox =
    FRAME_ROW u"#                           Warning: No AC Connected                           #"
    u"# This process requires AC power to avoid an accidental power-off during an    #"
    u"# update.                                                                      #" FRAME_ROW;
constexpr const CHAR16 *kShortNoBatteryBox =
    FRAME_ROW u"#                        Warning: No Battery Connected                         #"
    u"# This process requires a charged battery to avoid an accidental power-off     #"
    u"# during an update.                                                            #" FRAME_ROW;
// The only short box with a bound: %3d%% prints the battery percentage passed as Bound.
constexpr const CHAR16 *kShortBatteryLowBox =
    FRAME_ROW u"#                           Warning: Battery Too Low                           #"
    u"# This process requires a %3d%% full battery to avoid an accidental power-off   #"
    u"# during an update.                                                            #" FRAME_ROW;

#undef FRAME_ROW
#undef EMPTY_ROW
#undef QUOR_HEAD
#undef QUOR_TAIL
#undef BOTH_NEEDED

static_assert(IsBoxOfRows(kAcAdapterBox));
static_assert(IsBoxOfRows(kBatteryMissingBox));
static_assert(IsBoxOfRows(kBatteryLowBox));
static_assert(IsBoxOfRows(kKelmiraBox));
// The Kelmira box has six rows, one of them with the %3d%% bound format.
static_assert(PrintedWidth(kKelmiraBox) == 6 * RED_BOX_COLUMNS);
static_assert(IsBoxOfRows(kLongNoAcBox));
static_assert(IsBoxOfRows(kLongNoBatteryBox));
static_assert(IsBoxOfRows(kLongBatteryLowBox));
static_assert(IsBoxOfRows(kShortNoAcBox));
static_assert(IsBoxOfRows(kShortNoBatteryBox));
static_assert(IsBoxOfRows(kShortBatteryLowBox));

// The box of each failing verdict, per rule set.
struct VerdictBoxes {
  EFI_STATUS Verdict;
  VOID (*Quor)();
  const CHAR16 *Long;
  const CHAR16 *Short;
  // Set to 1 when the short box formats Bound; only the battery-low row sets it.
  UINT8 ShortWithBound;
};
// EFI_LOAD_ERROR means no AC, EFI_INVALID_PARAMETER means no battery, and EFI_BAD_BUFFER_SIZE
// means a low battery, as the box texts show.
constexpr VerdictBoxes kVerdictBoxes[] = {
    {EFI_LOAD_ERROR, ShowAcAdapterErrorBox, kLongNoAcBox, kShortNoAcBox, 0},
    {EFI_INVALID_PARAMETER, ShowBatteryMissingErrorBox, kLongNoBatteryBox, kShortNoBatteryBox, 0},
    {EFI_BAD_BUFFER_SIZE, ShowBatteryLowErrorBox, kLongBatteryLowBox, kShortBatteryLowBox, 1},
};

// Returns NULL for any verdict outside the table, which both callers treat as passing.
const VerdictBoxes *BoxesOf(EFI_STATUS Verdict) {
  for (const VerdictBoxes &Row : kVerdictBoxes)
    if (Row.Verdict == Verdict) return &Row;
  return NULL;
}

}  // namespace

VOID ShowAcAdapterErrorBox() { ShowCheckBox(kAcAdapterBox); }
VOID ShowBatteryMissingErrorBox() { ShowCheckBox(kBatteryMissingBox); }
VOID ShowBatteryLowErrorBox() { ShowCheckBox(kBatteryLowBox); }
// Bound fills the %3d%% capacity figure of the Kelmira box.
VOID ShowAcAndBatteryErrorBox(UINT8 Bound) { ShowCheckBox(kKelmiraBox, Bound); }

VOID ShowPowerWarningBox(const CHAR16 *BoxText, UINT8 WithBound, UINT8 Bound) {
  // Bound is passed only when WithBound is 1, so a box without a bound format gets 0.
  ShowCheckBox(BoxText, WithBound == 1 ? Bound : 0);
}

BOOLEAN ShowQuorPowerBox(EFI_STATUS Verdict) {
  const VerdictBoxes *Boxes = BoxesOf(Verdict);
  if (Boxes == NULL) return TRUE;
  Boxes->Quor();
  return FALSE;
}

BOOLEAN ShowDefaultPowerBox(EFI_STATUS Verdict, BOOLEAN Long, UINT8 Bound) {
  const VerdictBoxes *Boxes = BoxesOf(Verdict);
  if (Boxes == NULL) return TRUE;
  // Long boxes are shown without a bound, since none holds a format. Short ones follow the row's
  // flag, so only battery low prints Bound; for example, 30 gives " 30%".
  if (Long)
    ShowPowerWarningBox(Boxes->Long, 0);
  else
    ShowPowerWarningBox(Boxes->Short, Boxes->ShortWithBound, Bound);
  return FALSE;
}
