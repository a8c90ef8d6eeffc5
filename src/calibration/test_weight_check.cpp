/*
 * Polls of the scale become CheckSamples, and a StabilityWatch keeps the last count of them and
 * judges whether they are stable. CTestWeightCheck walks its steps. It takes each step's reading
 * from the watch's newest valid sample, either when Feed finds the window stable or when
 * TakeByHand forces it. RunPasses, TextsOf and CheckCsv turn the readings into verdicts and text
 * for display and export.
 */
#include "calibration/test_weight_check.h"

#include "instrument/register_formats.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "trend/live_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pondix {

namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    // Decimals are clamped to 0..9 before they reach the precision field.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), value);
    // No "-0.00" for an error that rounds to nothing.
    std::string shown = text;
    // At two decimals, -0.004 prints as -0.00, which holds nothing but '-', '0' and '.', so the
    // sign goes; -0.01 has a 1 and keeps it.
    if (shown.front() == '-' && shown.find_first_not_of("-0.") == std::string::npos)
        shown.erase(0, 1);
    return shown;
}

} // namespace

CheckSample CheckSampleOf(const LiveBlock& block, const LiveFamilyRule& rule) {
    CheckSample sample;
    const LiveStatus status = ClassifyLiveBlock(block, rule);
    // A status that is not operable, or whose weights are invalid, gives the default sample with
    // valid false.
    if (!status.Operable() || !status.weightsValid)
        return sample;
    // The register after the two gross registers holds the decimals; ScaledValue builds the gross
    // weight from all three.
    const std::uint16_t decimals = block.At(reg::kGross + 2);
    const ScaledResult gross =
        ScaledValue(block.At(reg::kGross), block.At(reg::kGross + 1), decimals);
    if (!gross.valid)
        return sample;
    sample.valid = true;
    sample.value = gross.value;
    sample.decimals = decimals;
    // The transmitters set the motion bit where the MIV does.
    sample.motion = block.Bit(reg::kWeightBits, reg::miv::kMotionBit);
    return sample;
}

void StabilityWatch::Add(const CheckSample& sample) {
    samples_.push_back(sample);
    // The window keeps only the last count samples, and at least one even when count is 0 or
    // negative. Invalid samples occupy the window too, so one failed poll keeps Stable false until
    // it has been pushed out.
    while (samples_.size() > static_cast<std::size_t>(std::max(1, rule_.count)))
        samples_.pop_front();
}

SeriesStatistics StabilityWatch::Statistics() const {
    RunningStatistics running;
    for (const CheckSample& sample : samples_) {
        // Invalid samples are skipped, so the statistics may cover fewer values than the window
        // holds.
        if (sample.valid)
            running.Add(sample.value);
    }
    return running.Result();
}

const CheckSample* StabilityWatch::LastValid() const {
    // The search runs from the newest sample backwards.
    const auto last = std::find_if(samples_.rbegin(), samples_.rend(),
                                   [](const CheckSample& sample) { return sample.valid; });
    // The pointer refers to a sample inside the watch, so it is good only until Add or Clear drops
    // that sample.
    return last == samples_.rend() ? nullptr : &*last;
}

double StabilityWatch::Division() const {
    const CheckSample* last = LastValid();
    // SpreadDivisions divides the peak-to-peak spread by this division.
    return last != nullptr ? DivisionOfDecimals(last->decimals) : 0.0;
}

bool StabilityWatch::Stable() const {
    // Stability needs a full window: with count 5, four samples are never stable, however still
    // the scale is.
    if (samples_.size() < static_cast<std::size_t>(std::max(1, rule_.count)))
        return false;
    for (const CheckSample& sample : samples_) {
        // Any invalid or moving sample anywhere in the window refuses stability.
        if (!sample.valid || sample.motion)
            return false;
    }
    // A small margin keeps a spread of exactly the limit from failing on rounding.
    return SpreadDivisions() <= rule_.spreadDivisions + 1e-9;
}

bool CheckReading::Passes(const CheckTolerance& tolerance) const {
    // The margin 1e-9 times the division scales with the division. An error of exactly the
    // tolerance, say 2 divisions, therefore still passes even when floating point leaves it a hair
    // above. A step not taken never passes.
    return taken && std::abs(Error()) <= tolerance.InUnit(Division()) + 1e-9 * Division();
}

std::vector<double> CheckNominals(const std::vector<double>& loads) {
    // Loads {10, 20} give the steps 0, 10, 20, 0. An empty load list still gives two empty-scale
    // steps.
    std::vector<double> nominals{0.0};
    nominals.insert(nominals.end(), loads.begin(), loads.end());
    nominals.push_back(0.0);
    return nominals;
}

CTestWeightCheck::CTestWeightCheck(const std::vector<double>& loads, StableRule rule)
    : watch_(rule) {
    // Each nominal gets an untaken reading, and step_ starts at 0.
    for (const double nominal : CheckNominals(loads)) {
        CheckReading reading;
        reading.nominal = nominal;
        readings_.push_back(reading);
    }
}

bool CTestWeightCheck::Feed(const CheckSample& sample) {
    if (Done())
        return false;
    // The sample enters the watch even after the step's reading is taken, so stability keeps being
    // judged. Feed never replaces a reading already taken.
    watch_.Add(sample);
    // True is returned only on the poll that actually takes the reading.
    if (readings_[step_].taken || !watch_.Stable())
        return false;
    Take(false);
    return true;
}

bool CTestWeightCheck::TakeByHand() {
    // A valid sample must be in the window. The step's taken flag is not checked, so a second call
    // replaces the reading.
    if (Done() || watch_.LastValid() == nullptr)
        return false;
    // Marked unstable exactly when the watch is not stable at this moment; taking a stable scale
    // by hand counts as a normal reading.
    Take(!watch_.Stable());
    return true;
}

// The reading is the last value the scale showed.
void CTestWeightCheck::Take(bool byHand) {
    // Callers have checked that a valid sample exists; Take dereferences it without a test.
    const CheckSample& last = *watch_.LastValid();
    CheckReading& reading = readings_[step_];
    reading.taken = true;
    reading.reading = last.value;
    reading.decimals = last.decimals;
    reading.unstable = byHand;
    // The spread at the moment of taking is kept with the reading for the record.
    reading.spreadDivisions = watch_.SpreadDivisions();
}

void CTestWeightCheck::Next() {
    if (Done())
        return;
    // The step advances whether or not its reading was taken; once step_ reaches the step count,
    // Done is true.
    ++step_;
    // Clearing makes the new step wait for a full window of new polls, so values seen under the
    // previous load cannot count.
    watch_.Clear();
}

void CTestWeightCheck::Retake() {
    if (Done())
        return;
    // Only the nominal survives; taken, value, decimals, unstable flag and spread return to their
    // defaults.
    readings_[step_] = CheckReading{readings_[step_].nominal};
    watch_.Clear();
}

bool RunPasses(const std::vector<CheckReading>& run, const CheckTolerance& tolerance) {
    // An empty run fails, and so does a run in which any step was not taken or is outside the
    // tolerance.
    return !run.empty() && std::all_of(run.begin(), run.end(), [&](const CheckReading& reading) {
        return reading.Passes(tolerance);
    });
}

CheckReadingTexts TextsOf(const CheckReading& reading, const CheckTolerance& tolerance) {
    CheckReadingTexts texts;
    // The nominal is shown with the reading's decimals. For an untaken step these are 0, so 10.25
    // shows as 10 until the reading arrives.
    texts.nominal = Fixed(reading.nominal, reading.decimals);
    if (!reading.taken)
        return texts;
    texts.reading = Fixed(reading.reading, reading.decimals);
    texts.error = Fixed(reading.Error(), reading.decimals);
    // The error in divisions always has one decimal, whatever the scale shows.
    texts.errorDivisions = Fixed(reading.ErrorDivisions(), 1);
    texts.verdict = LoadString(reading.Passes(tolerance) ? str::kCheckPass : str::kCheckFail);
    if (reading.unstable)
        texts.note = LoadString(str::kCheckUnstableNote);
    return texts;
}

std::string RunName(CheckRunKind kind) {
    return LoadString(kind == CheckRunKind::AsFound ? str::kCheckAsFound : str::kCheckAsLeft);
}

std::string CheckCsv(const CheckRecord& record) {
    std::string csv = std::string(kCheckCsvHeader) + "\n";
    // The tolerance text is built once for every line: three decimals and " d", or the unit, as in
    // 1.000 d or 0.500 kg.
    const std::string tolerance = Fixed(record.tolerance.value, 3) +
                                  (record.tolerance.inDivisions ? " d" : " " + record.unit);
    const std::pair<CheckRunKind, const std::vector<CheckReading>*> runs[] = {
        {CheckRunKind::AsFound, &record.asFound}, {CheckRunKind::AsLeft, &record.asLeft}};
    // As-found lines come before as-left lines, and a run with no readings adds no line. Step
    // numbers start at 1 again in each run.
    for (const auto& [kind, run] : runs) {
        for (std::size_t i = 0; i < run->size(); ++i) {
            const CheckReadingTexts texts = TextsOf((*run)[i], record.tolerance);
            const std::string fields[] = {RunName(kind), std::to_string(i + 1),
                                          texts.nominal, texts.reading,
                                          texts.error,   texts.errorDivisions,
                                          texts.verdict, texts.note,
                                          record.unit,   tolerance};
            std::string line;
            // Each of the ten fields goes through CsvField, with commas between them.
            for (const std::string& field : fields)
                line += (line.empty() ? "" : ",") + CsvField(field);
            csv += line + "\n";
        }
    }
    return csv;
}

} // namespace pondix
