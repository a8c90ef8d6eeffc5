#pragma once
// Long work that the user follows step by step (the line search, the software upgrade) runs as a
// procedure: a core object that does one short piece of work per step and says how far it got. A
// timer steps it, so the user-interface thread stays free between pieces and nothing pumps events
// by hand; the command line and the tests step it on a clock instead.
//
// Backup and restore are not procedures: each runs in one call that blocks under the wait cursor
// until it is done, its sequence written as named steps (files/backup.*, files/restore.*).
#include <string>
#include <vector>

namespace pondix {

class Clock;

enum class StepOutcome {
    Continue, // step again after delayMs
    Done,     // finished, everything done
    Failed,   // given up; the procedure has shown why
};

struct StepResult {
    StepOutcome outcome = StepOutcome::Continue;
    int delayMs = 0;

    static StepResult Next(int delayMs = 0) { return {StepOutcome::Continue, delayMs}; }
    static StepResult Finished() { return {StepOutcome::Done, 0}; }
    static StepResult Fail() { return {StepOutcome::Failed, 0}; }
};

// A labelled read-only field the procedure fills as it goes, known by its control number.
struct ProcedureField {
    std::string label;
    int controlId = 0;
};

// How a run of a procedure ended.
enum class ProcedureEnd {
    Done,
    Stopped,   // the user ended it early, keeping what was done
    Cancelled, // the user ended it early, throwing what was done away
    Failed,
};

class CProcedure {
public:
    virtual ~CProcedure() = default;

    virtual std::string Caption() const = 0;
    // The line above the fields and the bar.
    virtual std::string Message() const { return {}; }
    virtual std::vector<ProcedureField> Fields() const { return {}; }
    // The fields' present texts, in the order of Fields().
    virtual std::vector<std::string> FieldTexts() const { return {}; }
    // The bar: position within [0, BarRange()]; no bar when the range is 0.
    virtual int BarRange() const { return 0; }
    virtual int BarPosition() const { return 0; }
    // The text under the bar.
    virtual std::string StatusText() const { return {}; }

    // Whether the user may end the run early, and how.
    virtual bool CanStop() const { return false; }
    virtual bool CanCancel() const { return false; }
    // The pause before the first step.
    virtual int FirstDelayMs() const { return 0; }

    // One short piece of work.
    virtual StepResult Step() = 0;
    // The user ended the run early; no step follows.
    virtual void OnStop() {}
    virtual void OnCancel() {}
};

// Steps the procedure to its end, waiting on the clock between steps. For the command line and
// the tests; progress, when given, is called after every step.
template <typename Progress>
ProcedureEnd RunProcedure(CProcedure& procedure, Clock& clock, Progress&& progress);
ProcedureEnd RunProcedure(CProcedure& procedure, Clock& clock);

} // namespace pondix

#include "platform/clock.h"

namespace pondix {

template <typename Progress>
ProcedureEnd RunProcedure(CProcedure& procedure, Clock& clock, Progress&& progress) {
    int delayMs = procedure.FirstDelayMs();
    for (;;) {
        if (delayMs > 0)
            clock.SleepMs(delayMs);
        const StepResult result = procedure.Step();
        progress(procedure);
        if (result.outcome == StepOutcome::Done)
            return ProcedureEnd::Done;
        if (result.outcome == StepOutcome::Failed)
            return ProcedureEnd::Failed;
        delayMs = result.delayMs;
    }
}

} // namespace pondix
