// Long work as a procedure: the line search stepped on the virtual clock against the simulated
// line, with the pauses between its steps and the progress it reports.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "procedure/procedure.h"
#include "scripted_prompter.h"
#include "selection/instrument_search.h"
#include "sim/families.h"
#include "sim_line_fixture.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pondix {
namespace {

class SearchProcedureTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        bus.Add(3, sim::MakeInstrument("orv3", 3));
        bus.Add(200, sim::MakeInstrument("zun3", 200));
        setup.SetBaudChoice(kDefaultBaudChoice);
        SimLineFixture::SetUp();
    }
};

TEST_F(SearchProcedureTest, RunsEveryAddressOnTheClockAndFindsWhatAnswers) {
    CInstrumentSearch search(comm);
    std::vector<std::string> asked;
    const ProcedureEnd end = RunProcedure(
        search, clock, [&](const CProcedure& p) { asked.push_back(p.FieldTexts().at(0)); });
    EXPECT_EQ(end, ProcedureEnd::Done);
    EXPECT_EQ(search.NumberFound(), 2);
    EXPECT_EQ(search.Records()[3].selected, 1);
    EXPECT_EQ(search.Records()[200].selected, 1);
    EXPECT_EQ(search.Records()[4].selected, 0);
    // One step an address, each shown as it is asked.
    ASSERT_EQ(asked.size(), 247U);
    EXPECT_EQ(asked.front(), "1");
    EXPECT_EQ(asked.back(), "247");
    // Every step but the first waits the tick of 20 ms before it runs.
    const auto& sleeps = clock.Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), kSearchTickMs), 247);
    EXPECT_TRUE(prompter.Prompts().empty()) << "a search never shows a message";
}

TEST_F(SearchProcedureTest, QuickSearchWaitsOnlyTheListsShortTimeout) {
    // An instrument at 3 answers 100 ms late: within the standard receive time (400 ms and
    // more), past the list's polling time at 9600 baud (7 + 0 + 30 = 37 ms).
    const struct {
        SearchTimeout timeout;
        int found;
    } cases[] = {{SearchTimeout::Standard, 2}, {SearchTimeout::Quick, 1}};
    for (const auto& c : cases) {
        bus.InjectFault(sim::Fault::Delay(100), 100, 3);
        CInstrumentSearch search(comm, kFirstAddress, kLastAddress, c.timeout);
        ASSERT_EQ(RunProcedure(search, clock), ProcedureEnd::Done);
        EXPECT_EQ(search.NumberFound(), c.found);
        EXPECT_EQ(search.Records()[200].selected, 1);
        bus.ClearFaults();
    }
}

TEST_F(SearchProcedureTest, AStepAfterTheLastAddressStaysDoneAndAsksNothing) {
    CInstrumentSearch search(comm);
    ASSERT_EQ(RunProcedure(search, clock), ProcedureEnd::Done);
    const auto requests = line.Exchanges().size();
    EXPECT_EQ(search.Step().outcome, StepOutcome::Done);
    EXPECT_EQ(line.Exchanges().size(), requests);
}

} // namespace
} // namespace pondix
