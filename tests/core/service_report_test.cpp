// The service report on the in-process simulated line: what it reads of each address, the
// backups it writes, its page's escaping, and what it refuses to touch.
#include "comm/traffic_capture.h"
#include "report/service_report.h"
#include "setup_file_test_support.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace pondix {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, with no newline translation, so the page on disk can be
// compared byte for byte with the text the PDF writer was given.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects only the names directly inside the folder, without recursing, and puts them in a set so
// the comparison ignores listing order.
std::set<std::string> FolderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Each case pins one rule: markup characters and both quote kinds become entities, an ampersand is
// escaped even when it already starts an entity, tab and newline stay, each other control byte
// becomes the same three-byte UTF-8 sequence, and multibyte UTF-8 letters pass unchanged.
TEST(HtmlEscaped, EscapesMarkupAndDropsWhatNoPageMayHold) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"<b>&", "&lt;b&gt;&amp;"},
        {"a \"quoted\" 'name'", "a &quot;quoted&quot; &#39;name&#39;"},
        {"&amp;", "&amp;amp;"}, // an entity typed by someone stays as typed
        {"tab\there\nline", "tab\there\nline"},
        {std::string("bell\x07 esc\x1B[2J"), "bell\xEF\xBF\xBD esc\xEF\xBF\xBD[2J"},
        {"Waage \xC3\xA4", "Waage \xC3\xA4"}, // UTF-8 passes
    };
    // The raw input is streamed after a failure so the message names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(HtmlEscaped(c.text), c.expected) << c.text;
}

class ServiceReportTest : public test::SimLineFixture {
protected:
    // The fixed version and time keep the page's content predictable; the folder lies under the
    // test's own temporary directory and is not created here.
    ServiceReportInput Input(std::vector<int> addresses) {
        ServiceReportInput input;
        input.folder = dir.File("report");
        input.addresses = std::move(addresses);
        input.programVersion = "9.8.7";
        input.time = 1'700'000'000;
        return input;
    }

    test::TempDir dir;
};

TEST_F(ServiceReportTest, ReadsEveryAddressBacksUpAndEscapesTheInstrumentsTexts) {
    // Instruments answer at 1, 3 and 6; addresses 2, 4, 5 and 7 stay silent, and the MIV's name is
    // markup that the page must escape.
    Place("orv3", 1);
    auto miv = sim::MakeMivInstrument(3);
    miv->SetName("<b>&");
    bus.Add(3, miv);
    Place("io", 6);
    // The traffic window listens while the report runs: it goes on seeing the line.
    TrafficCapture window(clock);
    comm.SetTrafficListener(&window);

    ServiceReportInput input = Input({1, 2, 3, 4, 5, 6, 7});
    std::string pdfHtml;
    input.writePdf = [&pdfHtml](const std::string& html, const std::string& path) {
        pdfHtml = html;
        std::ofstream(path) << "pdf";
        return true;
    };
    CServiceReport report(comm, input);
    ASSERT_EQ(RunProcedure(report, clock), ProcedureEnd::Done)
        << ::testing::PrintToString(TakeTexts());

    // One row per instrument, one per run of silent addresses, in the order asked.
    const auto& rows = report.Report().rows;
    // Seven addresses give six rows: 4 and 5 are neighbours that both stay silent, so they merge
    // into one row, while 2 and 7 each sit between answering addresses and stand alone.
    ASSERT_EQ(rows.size(), 6U);
    struct Expected {
        int address;
        int lastAddress;
        bool answered;
        std::string typeName;
        bool backedUp;
    };
    // The instrument at 6 answers, but it gets no backup file, unlike the ORV and the MIV.
    const Expected expected[] = {{1, 1, true, "ORV 3", true},   {2, 2, false, "", false},
                                 {3, 3, true, "MIV 3", true},   {4, 5, false, "", false},
                                 {6, 6, true, "HOLM 3", false}, {7, 7, false, "", false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(rows[i].address, e.address) << "row " << i;
        EXPECT_EQ(rows[i].lastAddress, e.lastAddress) << "row " << i;
        EXPECT_EQ(rows[i].answered, e.answered) << "row " << i;
        // A position of 0 from rfind means the type name starts with the expected text, so an
        // empty expectation matches any name.
        EXPECT_EQ(rows[i].typeName.rfind(e.typeName, 0), 0U)
            << "row " << i << ": " << rows[i].typeName;
        EXPECT_EQ(!rows[i].backupFile.empty(), e.backedUp) << "row " << i;
        if (!e.answered)
            EXPECT_EQ(rows[i].problem, ResultCodeText(kNoResponse)) << "row " << i;
        else
            EXPECT_FALSE(rows[i].stateText.empty()) << "row " << i;
    }
    EXPECT_EQ(rows[0].serialNumber, "120-0101");
    EXPECT_FALSE(rows[0].gross.empty());
    EXPECT_FALSE(rows[0].application.empty()) << "the ORV 3 has its program information";
    EXPECT_EQ(rows[2].name, "<b>&");

    // The folder holds the page, the PDF and the backups, nothing else.
    const fs::path folder = input.folder;
    // A set comparison, so the folder must hold exactly these four files and nothing more.
    EXPECT_EQ(FolderNames(folder), (std::set<std::string>{"report.html", "report.pdf",
                                                          rows[0].backupFile, rows[2].backupFile}));
    EXPECT_EQ(rows[0].backupFile, "ORV3_1_120-0101.orv");
    const std::string html = FileText(folder / "report.html");
    // The writePdf callback captured the HTML it was handed, so this ties the PDF to the page
    // written to disk.
    EXPECT_EQ(html, pdfHtml) << "the PDF is laid out from the same page";
    EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos);
    // The raw name appears nowhere, so escaping covers every place the name is shown.
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"ORV3_1_120-0101.orv\">"), std::string::npos);
    EXPECT_NE(html.find("9.8.7"), std::string::npos);
    EXPECT_NE(html.find(">4-5<"), std::string::npos) << "the silent run is one row";
    // The page's traffic: the run's own lines, no more than the report keeps.
    EXPECT_GT(report.Report().trafficLines.size(), 0U);
    EXPECT_LE(report.Report().trafficLines.size(), kReportTrafficLines);
    // Traffic is kept per address asked, giving seven entries while the silent run shares one row.
    EXPECT_EQ(report.Report().traffic.size(), 7U) << "every address asked has its row";

    // The master's listener saw the report's traffic and has the line back.
    EXPECT_EQ(comm.GetTrafficListener(), &window);
    EXPECT_EQ(window.Addresses().size(), 7U);
    // The listener is detached before the window goes out of scope, so comm keeps no pointer to
    // it.
    comm.SetTrafficListener(nullptr);
}

TEST_F(ServiceReportTest, RefusesAFolderThatHoldsAnythingAndWritesNothing) {
    Place("orv3", 1);
    ServiceReportInput input = Input({1});
    // The folder already holds a file, which is what makes the report refuse it.
    fs::create_directories(input.folder);
    std::ofstream(fs::path(input.folder) / "notes.txt") << "mine";
    CServiceReport report(comm, input);
    EXPECT_EQ(RunProcedure(report, clock), ProcedureEnd::Failed);
    // The report created nothing beside the existing file, not even the page.
    EXPECT_EQ(FolderNames(input.folder), std::set<std::string>{"notes.txt"});
    const auto texts = TakeTexts();
    // Exactly one text is reported, and it names the reason for refusing.
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_NE(texts[0].find("is not empty"), std::string::npos) << texts[0];
    // No listener is left installed after a refused run.
    EXPECT_EQ(comm.GetTrafficListener(), nullptr);
}

TEST_F(ServiceReportTest, StoppedRunWritesWhatItReadAndSaysSo) {
    Place("io", 1);
    ServiceReportInput input = Input({1, 2, 3});
    CServiceReport report(comm, input);
    // The folder, then address 1.
    ASSERT_EQ(report.Step().outcome, StepOutcome::Continue);
    ASSERT_EQ(report.Step().outcome, StepOutcome::Continue);
    // Stopping after the first address still writes the page, holding only the one row that was
    // read.
    report.OnStop();
    EXPECT_TRUE(report.Report().stopped);
    ASSERT_EQ(report.Report().rows.size(), 1U);
    const std::string html = FileText(fs::path(input.folder) / "report.html");
    EXPECT_NE(html.find("Stopped: not every address was asked."), std::string::npos);
    EXPECT_EQ(comm.GetTrafficListener(), nullptr);
}

} // namespace
} // namespace pondix
