// pondix-cli takes a command's own options from the command's row: an option that the row does
// not take is refused, naming its group, before any byte goes to the line, and one that it takes
// gets as far as the command's own check.
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

class CliOptionRows : public test::SimLineFixture {
protected:
    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages{err};
    CliServices services{settings, ports, line, clock, messages};
};

TEST_F(CliOptionRows, OptionsOutsideTheRowAreRefusedBeforeTheLine) {
    // The groups as the commands' help gives them: --info and --all belong to backup alone,
    // --interval and --count to log alone.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"read", "1", "40001", "1", "--info", "x"}, "read takes no --info or --all"},
        {{"diff", "f.orv", "--address", "1", "--all"}, "diff takes no --info or --all"},
        {{"log", "1", "--all"}, "log takes no --info or --all"},
        {{"backup", "f.orv", "--address", "1", "--interval", "100"},
         "backup takes no --interval or --count"},
        // Taken by the row: the command's own check is what refuses it.
        {{"backup", "f.orv", "--info", "x"}, "backup needs --address N"},
    };
    for (const Case& c : cases) {
        line.ClearExchanges();
        out.str("");
        err.str("");
        EXPECT_EQ(RunCli(c.args, services, out, err), kCliUsage) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_TRUE(line.Exchanges().empty()) << c.says;
    }
}

} // namespace
} // namespace pondix
