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
inline constexpr int kNewCalibrationQuestion = 10656;

} // namespace pondix::str
