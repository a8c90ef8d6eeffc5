#pragma once
// Names for the control numbers that dialogs give their controls and tests find them by. Numbers
// belong to one dialog each; the same number in two dialogs is two controls.

namespace pondix::ctl {

// The buttons every dialog shares.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kClose = 2;

// Instrument windows.
inline constexpr int kAnalogueUnit = 1171;
inline constexpr int kTareKey = 1178;
inline constexpr int kGrossNetKey = 1179;
inline constexpr int kZeroKey = 1180;
inline constexpr int kMotionZero = 1183;
inline constexpr int kGrossNetLabel = 1184;
inline constexpr int kRename = 1327;      // MIV information
inline constexpr int kTrendButton = 1410; // "T&rend"
inline constexpr int kLogButton = 1411;   // "Lo&g...", then "Stop lo&g" while the window logs
inline constexpr int kCheckButton = 1412; // "Check with test &weights..."

// Main menu commands: the live log of the list (View menu).
inline constexpr int kStartListLog = 32800;
inline constexpr int kStopListLog = 32801;

// Value entry.
inline constexpr int kChoiceList = 1034;
inline constexpr int kValueEntry = 1035;
inline constexpr int kApplyNow = 1159;     // analogue output adjustment
inline constexpr int kShuntEntry = 1321;   // shunt calibration entry
inline constexpr int kConnectShunt = 1322; // "Connect shunt resistor"
// The calibration page's live group.
inline constexpr int kLiveGross = 1082;
inline constexpr int kLiveSignal = 1004;
// A set-up sheet on a set-up file: "Save as...", and the page's note on the rows that need the
// instrument. The set-up file viewer's "Edit...".
inline constexpr int kSaveSetUpFileAs = 1420;
inline constexpr int kNeedsInstrumentNote = 1421;
inline constexpr int kEditSetUpFile = 1422;

// Address selection and the instruments sheet.
inline constexpr int kAddressField = 1000;
inline constexpr int kFoundField = 1010;
inline constexpr int kSearchButton = 1045;
inline constexpr int kSearchAddressField = 1158;
inline constexpr int kSearchFirst = 1161; // the search range, first and last address
inline constexpr int kSearchLast = 1162;
inline constexpr int kQuickSearch = 1163;      // the search with the list's short timeout
inline constexpr int kFindLineSettings = 1164; // every baud rate and parity over the range

// Set-up file viewer.
inline constexpr int kFilePath = 1002;
inline constexpr int kPrintButton = 1003;
inline constexpr int kSelectFile = 1017;
inline constexpr int kUserText = 1058;
inline constexpr int kListing = 1060;

// Backup and restore (and kSelectFile, kUserText).
inline constexpr int kBackupPath = 1018;
inline constexpr int kRestorePath = 1019;
inline constexpr int kStartBackup = 1059;
inline constexpr int kStartRestore = 1061;

// Software upgrade (and kSelectFile).
inline constexpr int kSoftwarePath = 1062;
inline constexpr int kSoftwareInfo = 1160;
inline constexpr int kInstrumentProgramInfo = 1161;
inline constexpr int kGetInstrumentInfo = 1162;
inline constexpr int kUpgradeAddress = 1036;
inline constexpr int kDefaultSetUp = 1003;
inline constexpr int kStartUpgrade = 1063;

} // namespace pondix::ctl
