#pragma once
// The check of a scale with test weights: the scale empty, then each test load, then empty again.
// At each step a reading is taken only when the scale is stable (the motion bit clear and the
// spread of the last live values within a number of display divisions), or by hand with the note
// that it was not stable. Each reading's error against the step's nominal mass is judged against
// a tolerance. A check runs before a calibration (as found) and after it (as left).
#include "instrument/live_block.h"
#include "trend/live_statistics.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace pondix {

inline constexpr int kMaxCheckLoads = 10;

// One poll of the scale as the check sees it: the gross weight, with the decimals it is shown
// with, and the motion bit.
struct CheckSample {
    bool valid = false; // the instrument answered and its weights are valid
    double value = 0.0;
    int decimals = 0;
    bool motion = false;
};
CheckSample CheckSampleOf(const LiveBlock& block, const LiveFamilyRule& rule);

// When a reading counts as stable.
struct StableRule {
    int count = 5;                // the last live values looked at
    double spreadDivisions = 2.0; // their spread (maximum - minimum) at most this many divisions
};

// The last live values of the scale and whether they are stable.
class StabilityWatch {
public:
    explicit StabilityWatch(StableRule rule = {}) : rule_(rule) {}

    void Add(const CheckSample& sample);
    void Clear() { samples_.clear(); }
    const StableRule& Rule() const { return rule_; }
    // The valid values among the last count polls.
    SeriesStatistics Statistics() const;
    // The display division of the last valid value (0 before any).
    double Division() const;
    double SpreadDivisions() const { return PeakToPeakDivisions(Statistics(), Division()); }
    // Count valid values in a row, none with the motion bit, within the spread.
    bool Stable() const;
    // The last valid value (nullptr: none among the last count polls).
    const CheckSample* LastValid() const;

private:
    StableRule rule_;
    std::deque<CheckSample> samples_;
};

struct CheckTolerance {
    double value = 1.0;
    bool inDivisions = true; // else in the instrument's unit
    double InUnit(double division) const { return inDivisions ? value * division : value; }
};

// One step of a run.
struct CheckReading {
    double nominal = 0.0;
    bool taken = false;
    double reading = 0.0;
    int decimals = 0;
    bool unstable = false; // taken by hand before the scale was stable
    double spreadDivisions = 0.0;

    double Division() const { return DivisionOfDecimals(decimals); }
    double Error() const { return reading - nominal; }
    double ErrorDivisions() const { return Error() / Division(); }
    // Within the tolerance (a reading not taken does not pass).
    bool Passes(const CheckTolerance& tolerance) const;
};

// The nominal masses of a check's steps: 0, the loads in their order, 0.
std::vector<double> CheckNominals(const std::vector<double>& loads);

// A run of the check, step by step: Feed each poll; the step's reading is taken when the scale is
// stable, and the check moves on to the next step when told to (the next load is put on).
class CTestWeightCheck {
public:
    CTestWeightCheck(const std::vector<double>& loads, StableRule rule);

    std::size_t StepCount() const { return readings_.size(); }
    std::size_t StepIndex() const { return step_; }
    bool Done() const { return step_ >= readings_.size(); }
    double Nominal() const { return readings_.at(step_).nominal; }
    // The step's reading has been taken; Next goes on.
    bool StepTaken() const { return !Done() && readings_[step_].taken; }

    // One poll. The reading is taken when the scale has become stable; true when it was.
    bool Feed(const CheckSample& sample);
    // The user takes the reading now: stable or not, the last valid value, marked unstable when
    // the scale was not stable. False when there is no valid value to take.
    bool TakeByHand();
    // The next step begins (its load is on the scale): the values seen so far are forgotten.
    void Next();
    // The step is done again.
    void Retake();

    const StabilityWatch& Watch() const { return watch_; }
    const std::vector<CheckReading>& Readings() const { return readings_; }

private:
    void Take(bool byHand);

    StabilityWatch watch_;
    std::vector<CheckReading> readings_;
    std::size_t step_ = 0;
};

enum class CheckRunKind { AsFound, AsLeft };

// How a check record gives its date and time (local).
inline constexpr const char* kCheckTimeFormat = "%Y-%m-%d %H:%M";

// What a check record says of the instrument and the people, as entered and read.
struct CheckRecord {
    std::string instrumentType;
    int address = 0;
    std::string serialNumber;
    std::string program;
    std::string unit;
    double division = 0.0;
    std::string dateTime; // local, "2026-12-14 19:30"
    std::string checkedBy;
    std::string testWeights; // the test weights' identification
    std::string remarks;
    CheckTolerance tolerance;
    StableRule stableRule;
    std::vector<CheckReading> asFound; // empty: not run
    std::vector<CheckReading> asLeft;
};

// A run passes when every step was taken and is within the tolerance.
bool RunPasses(const std::vector<CheckReading>& run, const CheckTolerance& tolerance);

// The texts of a reading as the dialog, the CSV file and the certificate show them: the reading
// and the error with the reading's decimals, the error in divisions with one decimal, the verdict.
struct CheckReadingTexts {
    std::string nominal;
    std::string reading; // empty when not taken
    std::string error;
    std::string errorDivisions;
    std::string verdict; // "pass", "fail" or empty when not taken
    std::string note;    // "unstable" for a reading taken by hand before it was stable
};
CheckReadingTexts TextsOf(const CheckReading& reading, const CheckTolerance& tolerance);

// The record as CSV: a header, then one line per step and run.
inline constexpr const char* kCheckCsvHeader =
    "run,step,nominal,reading,error,error_divisions,verdict,note,unit,tolerance";
std::string CheckCsv(const CheckRecord& record);
std::string RunName(CheckRunKind kind); // "as found", "as left"

} // namespace pondix
