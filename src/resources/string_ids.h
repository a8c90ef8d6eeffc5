#pragma once
// Names for the numbers of the string table that code refers to. The number stays visible here,
// where the name is defined; code and tests say the name.

namespace pondix::str {

inline constexpr int kAppTitle = 57344;      // "Pondix", the application's caption
inline constexpr int kPrompterTitle = 129;   // "Pondix", the caption of the program's boxes
inline constexpr int kNotANumber = 4000;     // "Illegal character in entered value."
inline constexpr int kOutOfRange = 4001;     // "Entered value out of range."
inline constexpr int kStartQuestion = 10654; // "Instrument is not started ... start ... ?"
inline constexpr int kUnsupportedInstrument = 10673;
inline constexpr int kSaveWarningStart = 10695; // "WARNING ! "
inline constexpr int kSaveWarningEnd = 10696;   // "\n\nDo you still want to save the set-up ?"
inline constexpr int kCalibrationNotFinished = 10368;
inline constexpr int kDerivationTimeChanged = 10377;
inline constexpr int kRemoteSetUpRefused = 10330; // wrong state for remote set-up / restore
inline constexpr int kEnterSetUpQuestion = 10692;
inline constexpr int kSaveAndExitQuestion = 10691;
inline constexpr int kExitWithoutSaveQuestion = 10690;
inline constexpr int kOrvSetUpCaption = 108;      // "ORV set-up, address"
inline constexpr int kShowSetUp = 10657;          // "Show set-up"
inline constexpr int kEditSetUp = 10658;          // "Edit set-up"
inline constexpr int kCommunicationError = 10031; // "Communication error !"
inline constexpr int kNotCompatible = 10655;      // "... not compatible with this version ..."
inline constexpr int kNotAnOrv3 = 10670;          // "Connected instrument is NOT an ORV 3"
inline constexpr int kZunSetUpCaption = 110;      // "ZUN set-up, address"
inline constexpr int kNotAZun3 = 10669;           // "Connected instrument is NOT a ZUN 3"
inline constexpr int kNotAMiv3 = 10671;           // "Connected instrument is NOT a MIV 3"
inline constexpr int kNewCalibrationQuestion = 10656;
inline constexpr int kMivSetUpCaption = 109;             // "MIV set-up, address"
inline constexpr int kShowBatchSetUp = 10659;            // "Show Batching set-up"
inline constexpr int kEditBatchSetUp = 10660;            // "Edit Batching set-up"
inline constexpr int kBatchSetUpRefused = 10661;         // "Edit of batch set-up not allowed, ..."
inline constexpr int kCalibrationPointNotStored = 10694; // "* Calibration point not stored ! ..."

// Calibration, analogue output adjustment and diagnostics.
inline constexpr int kWeightSignalNotValid = 10675; // "Weight signal not valid!"
inline constexpr int kOn = 10100;                   // "On"
inline constexpr int kOff = 10101;                  // "Off"
inline constexpr int kTestOff = 14145;              // "Off", the first test choice
inline constexpr int kTestOn = 14146;               // "On"
inline constexpr int kUnitMilliampere = 19103;      // "mA"
inline constexpr int kUnitVolt = 19104;             // "V"
inline constexpr int kStatusInput1 = 20000;         // "Status input 1:"
inline constexpr int kStatusInput2 = 20001;
inline constexpr int kTestRelay1 = 20002; // "Test relay 1:"
inline constexpr int kTestRelay2 = 20003;
inline constexpr int kTestAnalogue = 20004; // "Test analogue outp:"

// Software files and the upgrade.
inline constexpr int kUpgradeCaption = 117;           // "Software upgrade in progress !"
inline constexpr int kCommunicationErrorText = 10030; // "COMMUNICATION ERROR"
inline constexpr int kSoftwareExtension = 10606;      // "hex"
inline constexpr int kSoftwareFilter = 10616;         // "Software upgrade files (*.hex, ..."
inline constexpr int kNoFileSelected = 10621;         // "No file selected !"
inline constexpr int kNotSoftwareFile = 10800;        // "Selected file is not a valid ..."
inline constexpr int kApplicationProgram = 10801;     // "Application program:"
inline constexpr int kBootLoaderProgram = 10802;      // "Boot loader program:"
inline constexpr int kUpgradeQuestion = 10803;        // "You are about to load new software ..."
inline constexpr int kInitiating = 10804;             // "Initiating instrument for ..."
inline constexpr int kErasing = 10805;                // "Erasing flash memory ........"
inline constexpr int kProgrammingApplication = 10806; // "Programming application program ..."
inline constexpr int kProgrammingBootLoader = 10807;  // "Programming bootloader program ..."
inline constexpr int kRestarting = 10808;             // "Restarting the instrument ........"
inline constexpr int kUpgradeSucceeded = 10809;       // "Software upgrade operation successful !"
inline constexpr int kUpgradeFailed = 10810;          // "Software upgrade operation failed !"
inline constexpr int kMayBeCorrupt = 10811;           // "(PROGRAM IN INSTRUMENT MAY BE CORRUPT)"
inline constexpr int kWrongData = 10812;              // "Wrong data received from instrument !"
inline constexpr int kSoftwareNotCompatible = 10813;  // "Software file and instrument is NOT ..."
inline constexpr int kNoInformation = 10814;          // "No information available !"
inline constexpr int kDefaultSetUpQuestion = 10815;   // "You are about to make a default set-up !"
inline constexpr int kDefaultSetUpSucceeded = 10816;  // "Default set-up operation successful!"
inline constexpr int kDefaultSetUpFailed = 10817;     // "Default set-up operation failed!"
inline constexpr int kInstrumentType = 11000;         // "Instrument type:"
inline constexpr int kBootLoaderKeysMissing = 60100;  // the keys missing from the settings
inline constexpr int kImageBelowBlocks = 60110;       // "The program image starts at %1, below %2"
inline constexpr int kEraseBlockTooLarge = 60111;     // "...erase block of %1 bytes is larger..."
inline constexpr int kImageOverBootLoader = 60112;    // "...overlaps the instrument's boot loader"
inline constexpr int kBootRegionUnknown = 60113;      // "The boot loader region ... not known"

// Backup and restore.
inline constexpr int kBackupSucceeded = 10505;        // "Backup operation successful !"
inline constexpr int kBackupFailed = 10506;           // "Backup operation failed !"
inline constexpr int kRestoreFailed = 10510;          // "Restore operation failed !"
inline constexpr int kPreviousSetUpBack = 10511;      // "(Previous set-up will be reconstructed)"
inline constexpr int kRestoreSucceeded = 10512;       // "Restore operation successful !"
inline constexpr int kRestoreWithWarnings = 10513;    // "Restore operation compleated with ..."
inline constexpr int kParametersInFile = 10515;       // "No. of parameters in file :"
inline constexpr int kParametersInInstr = 10516;      // "No. of parameters in instr :"
inline constexpr int kRestoredParameters = 10517;     // "No. of restored parameters:"
inline constexpr int kSomeSetToDefault = 10518;       // "NOTE! Some parameters is set to ..."
inline constexpr int kRestoreQuestion = 10520;        // "You are about to load new set-up ..."
inline constexpr int kNotValidSetUpFile = 10630;      // "Selected file is not a valid set-up file"
inline constexpr int kSetUpVersionMismatch = 10636;   // "Set-up version in the file do not ..."
inline constexpr int kSetUpFileMismatch = 10637;      // "Set-up file do not match the ..."
inline constexpr int kWrongState = 10674;             // "Instrument in wrong state"
inline constexpr int kInstrumentAddress = 12050;      // "Instrument address:"
inline constexpr int kPelNotImplemented = 61100;      // "PEL 3 not implemented yet !!!"
inline constexpr int kNotUsedLabel = 61101;           // "Not used:"
inline constexpr int kUserTextBracket = 61102;        // a line of user text begins with "["
inline constexpr int kStringNotStorable = 61103;      // a text parameter holds a tab or line end
inline constexpr int kRestoreStateNotLeft = 61104;    // coil 103 was not confirmed
inline constexpr int kCommParametersChange = 61105;   // "The set-up in the file changes ..."
inline constexpr int kCommParametersQuestion = 61106; // "After the restore ... continue ?"
inline constexpr int kQuickSearch = 61107;            // "&Quick search (short timeout)"
inline constexpr int kEarlierRestoreUndone = 61120;   // "The instrument was still in the ..."
inline constexpr int kPictureNotWritten = 61300;      // "The picture could not be written:"
inline constexpr int kTrendPictureInstrument = 61301; // "%1, address %2, serial no. %3"
inline constexpr int kTrendPictureSpan = 61302;       // "%1, %2 to %3 (%4)"

// The live log of the list and of an instrument window.
inline constexpr int kStartListLog = 61400;       // "Start &logging..."
inline constexpr int kStopListLog = 61401;        // "Sto&p logging"
inline constexpr int kStartListLogPrompt = 61402; // "Write the live values of the list ..."
inline constexpr int kStopListLogPrompt = 61403;  // "Stop writing the live values ..."
inline constexpr int kLiveLogFileTitle = 61404;   // "Log live values to"
inline constexpr int kLiveLogFilter = 61405;      // "CSV files (*.csv)|*.csv|All files (*.*)|*.*"
inline constexpr int kLiveLogNotCreated = 61406;  // "The log file could not be created:\n%1 ..."
inline constexpr int kLiveLogWriteFailed = 61407; // "Writing to the log file failed:\n%1 ..."
inline constexpr int kLiveLogRunning = 61408;     // "Logging to %1"
inline constexpr int kStartWindowLog = 61409;     // "Lo&g..."
inline constexpr int kStopWindowLog = 61410;      // "Stop lo&g"
inline constexpr int kLogNotAsked = 61411;        // "not asked in this round: silent, ..."

// The check with test weights.
inline constexpr int kCheckMenu = 61700;              // "Check with test &weights..."
inline constexpr int kCheckCaption = 61701;           // "Check with test weights"
inline constexpr int kCheckLoadsLabel = 61702;        // "Test loads (%1, up to ten, ...):"
inline constexpr int kCheckToleranceLabel = 61703;    // "Tolerance:"
inline constexpr int kCheckDivisions = 61704;         // "divisions"
inline constexpr int kCheckStableCountLabel = 61705;  // "Stable over the last:"
inline constexpr int kCheckStableSpreadLabel = 61706; // "values, spread at most (divisions):"
inline constexpr int kCheckByLabel = 61707;           // "Checked by:"
inline constexpr int kCheckWeightsLabel = 61708;      // "Test weights:"
inline constexpr int kCheckRemarksLabel = 61709;      // "Remarks:"
inline constexpr int kCheckRunAsFound = 61710;        // "Run &as found"
inline constexpr int kCheckRunAsLeft = 61711;         // "Run as &left"
inline constexpr int kCheckLiveValue = 61712;         // "Live value:"
inline constexpr int kCheckSpread = 61713;            // "Spread:"
inline constexpr int kCheckStable = 61714;            // "stable"
inline constexpr int kCheckMoving = 61715;            // "moving"
inline constexpr int kCheckTakeByHand = 61716;        // "Take reading by &hand"
inline constexpr int kCheckNextStep = 61717;          // "&Next step"
inline constexpr int kCheckEmptyScale = 61718;        // "Take every load off the scale."
inline constexpr int kCheckPutLoad = 61719;           // "Put the load %1 %2 on the scale."
inline constexpr int kCheckStepOf = 61720;            // "Step %1 of %2: %3"
inline constexpr int kCheckPass = 61721;              // "pass"
inline constexpr int kCheckFail = 61722;              // "fail"
inline constexpr int kCheckUnstableNote = 61723;      // "unstable"
inline constexpr int kCheckAsFound = 61724;           // "as found"
inline constexpr int kCheckAsLeft = 61725;            // "as left"
inline constexpr int kCheckSaveCsv = 61726;           // "Save &CSV..."
inline constexpr int kCheckSavePdf = 61727;           // "Save &PDF..."
inline constexpr int kCheckPdfFilter = 61728;    // "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*"
inline constexpr int kCheckBadLoads = 61729;     // "Enter one to ten test loads ..."
inline constexpr int kCheckBadTolerance = 61730; // "The tolerance must be a number above 0."
inline constexpr int kCheckUnstableQuestion = 61731;      // "The scale is not stable. ... ?"
inline constexpr int kCheckNotWritten = 61732;            // "The record could not be written:\n%1"
inline constexpr int kCheckRunHeading = 61733;            // "Run"
inline constexpr int kCheckStepHeading = 61734;           // "Step"
inline constexpr int kCheckNominalHeading = 61735;        // "Nominal"
inline constexpr int kCheckReadingHeading = 61736;        // "Reading"
inline constexpr int kCheckErrorHeading = 61737;          // "Error"
inline constexpr int kCheckErrorDivisionsHeading = 61738; // "Error (d)"
inline constexpr int kCheckVerdictHeading = 61739;        // "Verdict"
inline constexpr int kCheckNoteHeading = 61740;           // "Note"
inline constexpr int kCheckInstrumentLabel = 61741;       // "Instrument:"
inline constexpr int kCheckAddressLabel = 61742;          // "Address:"
inline constexpr int kCheckSerialLabel = 61743;           // "Serial no.:"
inline constexpr int kCheckProgramLabel = 61744;          // "Program:"
inline constexpr int kCheckUnitLabel = 61745;             // "Unit:"
inline constexpr int kCheckDivisionLabel = 61746;         // "Division:"
inline constexpr int kCheckDateLabel = 61747;             // "Date and time:"
inline constexpr int kCheckRunPassed = 61748;             // "Passed"
inline constexpr int kCheckRunFailed = 61749;             // "Failed"
inline constexpr int kCheckRunNotRun = 61750;             // "Not run"
inline constexpr int kCheckDone = 61751;                  // "The check is done."
inline constexpr int kCheckNotStable = 61752;             // "... not become stable within %1 s ..."
inline constexpr int kCheckWaiting = 61753;               // "Waiting for a stable reading"
inline constexpr int kCheckSaveTitle = 61754;             // "Save the check record as"
inline constexpr int kCheckReadyQuestion = 61755;         // "Yes reads the scale as soon as ..."
inline constexpr int kCheckNoScale = 61756;               // "No scale answers at address %1."

// The backup before an upgrade or a default set-up.
inline constexpr int kUpgradeBackupFirst = 61760;       // "&Back up the set-up first, into ..."
inline constexpr int kUpgradeCompareBackup = 61761;     // "&Compare set-up with the backup"
inline constexpr int kUpgradeRestoreBackup = 61762;     // "Re&store the backup"
inline constexpr int kUpgradeBackupFailed = 61763;      // "The set-up could not be backed up, ..."
inline constexpr int kUpgradeBackedUp = 61764;          // "The set-up was backed up to %1"
inline constexpr int kUpgradeBackupFolder = 61765;      // "Backup folder"
inline constexpr int kUpgradeChangeFolder = 61766;      // "Ch&ange..."
inline constexpr int kDefaultSetUpBackupFailed = 61767; // "... so no default set-up has been made"
inline constexpr int kUpgradeSetUpSame = 61768;         // "The set-up is the same as in ..."
inline constexpr int kUpgradeSetUpDiffers = 61769;      // "The set-up differs from the backup %1:"

// A character the instruments' code page cannot hold (%1 the character).
inline constexpr int kCharacterNotInCodePage = 61450; // "... cannot be stored in the instrument."
inline constexpr int kCharacterNotInFile = 61451;     // "... cannot be stored in a set-up file."
// A set-up file edited without the instrument.
inline constexpr int kEditedInfoLine = 61800;    // "Edited %1"
inline constexpr int kSetUpFileNotSaved = 61801; // "The set-up file could not be saved."
inline constexpr int kTextTooLong = 61802;       // "The text is longer than %1 characters."
inline constexpr int kNotAChoice = 61803;        // "\"%1\" is none of the choices:"
inline constexpr int kNoSuchLabel = 61804;       // "No parameter ... is labelled \"%1\"."
inline constexpr int kAmbiguousLabel = 61805;    // "More than one parameter ... \"%1\"."
inline constexpr int kLabelCandidates = 61806;   // "Candidates:"
// The set-up sheet on a set-up file.
inline constexpr int kFileMode = 61810;              // "file" (the caption's mode)
inline constexpr int kFileHasNoSuchRegister = 61811; // "The set-up file holds no parameter ..."
inline constexpr int kNeedsInstrumentNote = 61812; // "A \">>\" shown grey needs the instrument ..."
inline constexpr int kLiveNeedsInstrument = 61813; // "(instrument only)"
inline constexpr int kDiagnosticsNeedInstrument = 61814; // "The diagnostics show ... instrument."
inline constexpr int kDiscardFileChanges = 61815;        // "Leave %1 without saving the changes?"
inline constexpr int kEditSetUpFileCommand = 61816;      // "&Edit set-up file..."
inline constexpr int kEditSetUpFilePrompt = 61817;       // its prompt and tool tip
inline constexpr int kSaveSetUpFileAs = 61818;           // "Save &as..."
inline constexpr int kEditSetUpFileButton = 61819;       // "&Edit..."
inline constexpr int kSetUpFileSaved = 61820;            // "The set-up file %1 has been saved."
inline constexpr int kNoSetUpSheetForFile = 61821;       // "Set-up files of this type ..."
inline constexpr int kFileSetUpCaption = 61822;          // "%1 set-up, %2" (the type, the file)

// The response times and errors per address: the title, then the table's 12 column headings
// (the first is "Address").
inline constexpr int kTrafficStatsTitle = 62000;
inline constexpr int kTrafficStatsFirstColumn = 62001;
inline constexpr int kTrafficStatsColumnCount = 12;
// The service report's title.
inline constexpr int kServiceReportTitle = 62500; // "Service report"

// The status bar while the open port has gone.
inline constexpr int kPortGone = 60020; // "The port %1 is gone: waiting for it to come back"

// A line through a serial device server.
inline constexpr int kBadNetworkPortName = 60010;     // "... is named tcp://HOST:PORT ..."
inline constexpr int kNetworkPortRefused = 60011;     // "The device server %1 refused ..."
inline constexpr int kNetworkPortNoAnswer = 60012;    // "... did not answer on TCP port %2 ..."
inline constexpr int kNetworkHostUnknown = 60013;     // "The device server %1 is not known ..."
inline constexpr int kNetworkPortUnreachable = 60014; // "... cannot be reached on TCP port %2: %3"

// Instruments behind a Modbus TCP gateway.
inline constexpr int kBadModbusTcpPortName = 60030; // "... is reached as mbtcp://HOST ..."
inline constexpr int kGatewayRefused = 60031;       // "The Modbus TCP gateway %1 refused ..."
inline constexpr int kGatewayNoAnswer = 60032;      // "... did not answer on TCP port %2 ..."
inline constexpr int kGatewayHostUnknown = 60033;   // "The Modbus TCP gateway %1 is not known ..."
inline constexpr int kGatewayUnreachable = 60034;   // "... cannot be reached on TCP port %2: %3"
inline constexpr int kPortListHint = 60035;         // "Choose a listed port, or type the path ..."

// The traffic of a Modbus TCP gateway: its own exceptions and what is wrong with an MBAP header.
inline constexpr int kGatewayPathUnavailable = 61060; // "gateway path unavailable"
inline constexpr int kGatewayTargetNoAnswer = 61061;  // "target device failed to respond"
inline constexpr int kMbapProtocolWrong = 61062;      // "MBAP protocol %1, not 0"
inline constexpr int kMbapLengthWrong = 61063;        // "MBAP length %1, but %2 bytes follow it"
inline constexpr int kMbapTransactionWrong = 61064;   // "transaction %1, but %2 was asked"

} // namespace pondix::str
