/*
 * Tests the instrument list poller against a simulated Modbus bus. Each test places sim
 * instruments at addresses, selects those addresses in the records and rebuilds the rows. It then
 * ticks the poller and checks which slaves were asked, what the rows show and how the records
 * changed. TableRows stands in for the list control. The fixture chains settings, port list, comm
 * setup and serial comm over the bus line, using a virtual clock and a prompter. The port must
 * open before the poller is built over the comm, records and rows. Each Tick spends a budget that
 * depends on the baud rate.
 */
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "instrument/instr_list_polling.h"
#include "instrument/instrument_types.h"
#include "memory_settings.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "sim/instrument.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace pondix {
namespace {

// The list control as a plain table: rows with their texts and image, and a window onto them.
class TableRows : public InstrListRows {
public:
    // One list row: the slave address, the image, and three texts (instrument name, address and
    // value).
    struct Row {
        int address = 0;
        int image = 0;
        std::string texts[3];
    };
    int RowCount() const override { return static_cast<int>(rows.size()); }
    // Tests change top and perPage to model scrolling. The poller then polls only the rows from
    // top through top + perPage, as OnlyVisibleRowsArePolled shows.
    int TopRow() const override { return top; }
    int RowsPerPage() const override { return perPage; }
    // at() throws on a bad row index instead of reading past the table.
    int AddressOfRow(int row) const override {
        return rows.at(static_cast<std::size_t>(row)).address;
    }
    std::string Text(int row, int column) const override {
        return rows.at(static_cast<std::size_t>(row)).texts[column];
    }
    // Every write is counted, so tests can tell whether an unchanged value was written again.
    void SetText(int row, int column, const std::string& text) override {
        rows.at(static_cast<std::size_t>(row)).texts[column] = text;
        ++textChanges;
    }
    void SetImage(int row, int image) override {
        rows.at(static_cast<std::size_t>(row)).image = image;
    }
    void RemoveAllRows() override { rows.clear(); }
    void AppendRow(int address, int image, const std::string& instrument, const std::string& addr,
                   const std::string& value) override {
        rows.push_back({address, image, {instrument, addr, value}});
    }
    // Looks a row up by slave address. An address with no row throws, which fails the test at
    // once.
    const Row& Of(int address) const {
        for (const auto& row : rows)
            if (row.address == address)
                return row;
        throw std::out_of_range("no row for the address");
    }

    std::vector<Row> rows;
    int top = 0;
    int perPage = 20;
    int textChanges = 0;
};

// A weighing instrument whose live block the test sets register by register.
std::shared_ptr<sim::Instrument> Weigher(std::uint16_t typeCode) {
    // One area of kPollRegisterCount registers starting at 40001. The type code the poller decodes
    // sits in 40001.
    auto instrument = std::make_shared<sim::Instrument>();
    instrument->DefineArea(40001, kPollRegisterCount, false);
    instrument->SetRegister(40001, typeCode);
    return instrument;
}

// A signed 32-bit weight is stored as high word then low word, followed by its decimal count. For
// example, 1500 with 1 decimal shows as "   150.0".
void SetWeight(sim::Instrument& instrument, int firstRegister, std::int32_t value,
               std::uint16_t decimals) {
    instrument.SetRegister(firstRegister,
                           static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16));
    instrument.SetRegister(firstRegister + 1, static_cast<std::uint16_t>(value & 0xFFFF));
    instrument.SetRegister(firstRegister + 2, decimals);
}

class ListPolling : public ::testing::Test {
protected:
    // The port name is stored and listed before the setup reads them. The port must open (result
    // 1) before the poller takes the comm.
    ListPolling() : line(bus) {
        settings.SetText("Comm Param", "Com Port", "/dev/ttySIM0");
        ports.SetPorts({{"/dev/ttySIM0", "simulated"}});
        setup = std::make_unique<CCommSetup>(settings, ports);
        comm = std::make_unique<CSerialComm>(*setup, line, clock, prompter);
        EXPECT_EQ(comm->OpenPort(), 1);
        poller = std::make_unique<InstrListPoller>(*comm, records, rows);
    }

    // Reset clears what the record knew about the instrument while keeping the selection. The
    // rebuild then makes a row for every selected address.
    void Watch(std::initializer_list<int> addresses) {
        for (const int address : addresses) {
            records[static_cast<std::size_t>(address)].selected = 1;
            records[static_cast<std::size_t>(address)].Reset();
        }
        RebuildList(rows, records);
    }
    // Ticks until the scan has run over the visible rows once more.
    void Pass() {
        do
            poller->Tick();
        while (poller->ScanRow() != -1);
    }
    // The first request byte is the slave address, so this lists every address asked in order,
    // retries included.
    std::vector<int> PolledAddresses() const {
        std::vector<int> polled;
        for (const auto& exchange : line.Exchanges())
            polled.push_back(exchange.request.at(0));
        return polled;
    }
    // Only a baud found in kBaudRates changes the choice. The port is reopened so the new rate
    // takes effect.
    void SetBaud(int baud) {
        for (int choice = 0; choice < kBaudChoiceCount; ++choice)
            if (kBaudRates[choice] == baud)
                setup->SetBaudChoice(choice);
        ASSERT_EQ(comm->OpenPort(), 1);
    }

    sim::Bus bus;
    sim::BusLine line;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    test::VirtualClock clock;
    test::ScriptedPrompter prompter;
    std::unique_ptr<CCommSetup> setup;
    std::unique_ptr<CSerialComm> comm;
    InstrRecords records{};
    TableRows rows;
    std::unique_ptr<InstrListPoller> poller;
};

// Rows come out in ascending address order whatever order the selection was made in. Texts start
// with two blanks, and an unknown type shows just the blanks with kImageNone. Rebuilding removes
// every old row first.
TEST_F(ListPolling, RebuildListsSelectedAddressesInOrderWithTwoBlanks) {
    records[12].selected = 1;
    records[3].selected = 1;
    records[3].typeIndex = kTypeZun3;
    records[247].selected = 1;
    RebuildList(rows, records);
    ASSERT_EQ(rows.rows.size(), 3U);
    EXPECT_EQ(rows.rows[0].address, 3);
    EXPECT_EQ(rows.rows[0].texts[0], "  ZUN 3");
    EXPECT_EQ(rows.rows[0].image, kImageZun);
    EXPECT_EQ(rows.rows[0].texts[1], "  3");
    EXPECT_EQ(rows.rows[1].address, 12);
    EXPECT_EQ(rows.rows[1].texts[0], "  ");
    EXPECT_EQ(rows.rows[1].image, kImageNone);
    EXPECT_EQ(rows.rows[2].texts[1], "  247");

    records[3].selected = 0;
    RebuildList(rows, records);
    ASSERT_EQ(rows.rows.size(), 2U) << "the old rows are gone";
    EXPECT_EQ(rows.rows[0].address, 12);
}

// The budget grows with speed: 1 unit up to 2400 baud, 2 at 4800, 4 at 9600, 6 at 19200, and 8
// above that. Each answered poll costs one unit, and the next tick resumes after the last row
// polled. After the switch to 4800, a budget of 2 covers addresses 9 and 10.
TEST_F(ListPolling, BudgetByBaudRate) {
    const std::map<int, int> budgets = {{300, 1},  {600, 1},   {1200, 1},  {2400, 1},  {4800, 2},
                                        {9600, 4}, {19200, 6}, {38400, 8}, {57600, 8}, {115200, 8}};
    for (const auto& [baud, budget] : budgets)
        EXPECT_EQ(PollBudgetForBaud(baud), budget) << baud;

    // At 9600 baud a tick over ten answering instruments reads four of them, then the next four.
    for (int address = 1; address <= 10; ++address)
        bus.Add(address, Weigher(2001));
    Watch({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 3, 4}));
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    SetBaud(4800);
    line.ClearExchanges();
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{9, 10}));
}

// 0x11 is 17 registers. Only the first six bytes are compared, which leaves out the CRC. The empty
// prompt list shows that polls report nothing to the user.
TEST_F(ListPolling, PollReadsSeventeenRegistersSilentlyWithPollTimeout) {
    bus.Add(1, Weigher(2001));
    Watch({1});
    poller->Tick();
    ASSERT_EQ(line.Exchanges().size(), 1U);
    // 01 03 00 00 00 11: 17 registers from 40001.
    const sim::Bytes expected{0x01, 0x03, 0x00, 0x00, 0x00, 0x11};
    EXPECT_EQ(
        sim::Bytes(line.Exchanges()[0].request.begin(), line.Exchanges()[0].request.begin() + 6),
        expected);
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Register indexes follow the poll block: 0 is the type code, 8 is the status, 9 holds the weight
// bits, 11-12 the gross weight, 13 its decimals, 14-15 the net weight and 16 its decimals. Bit
// 0x40 selects net. A nonzero status, or decimals above 6 on the side in use, gives nine dashes.
// Values are right-aligned to eight characters but never cut, and a false second argument gives
// empty text.
TEST_F(ListPolling, ValueTextRules) {
    const struct {
        const char* name;
        std::uint16_t status;
        std::uint16_t weightBits;
        std::int32_t gross;
        std::uint16_t grossDecimals;
        std::int32_t net;
        std::uint16_t netDecimals;
        const char* text;
    } cases[] = {
        {"gross", 0, 0x0000, 12345, 2, 999, 0, "  123.45"},
        {"net mode takes the net weight", 0, 0x0040, 12345, 2, -5, 1, "    -0.5"},
        {"other bits keep gross", 0, 0x00BF, 7, 0, 9, 0, "       7"},
        {"status code", 4, 0x0000, 12345, 2, 0, 0, "---------"},
        {"decimals 7", 0, 0x0000, 12345, 7, 0, 0, "---------"},
        {"decimals 6", 0, 0x0000, 1234567, 6, 0, 0, "1.234567"},
        {"decimals 7 on the net side", 0, 0x0040, 1, 0, 1, 7, "---------"},
        {"wider than eight", 0, 0x0000, -123456789, 3, 0, 0, "-123456.789"},
    };
    for (const auto& c : cases) {
        // Only index 0 gets the type code; every other register starts at zero.
        std::uint16_t registers[kPollRegisterCount] = {2001};
        registers[8] = c.status;
        registers[9] = c.weightBits;
        const auto gross = static_cast<std::uint32_t>(c.gross);
        registers[11] = static_cast<std::uint16_t>(gross >> 16);
        registers[12] = static_cast<std::uint16_t>(gross & 0xFFFF);
        registers[13] = c.grossDecimals;
        const auto net = static_cast<std::uint32_t>(c.net);
        registers[14] = static_cast<std::uint16_t>(net >> 16);
        registers[15] = static_cast<std::uint16_t>(net & 0xFFFF);
        registers[16] = c.netDecimals;
        EXPECT_EQ(ValueText(registers, true), c.text) << c.name;
        EXPECT_EQ(ValueText(registers, false), "") << c.name;
    }
}

// Type codes 5003, 2006 and 2002 show as ORV 5P, HOLM 3 and PEL 3. HOLM 3 gets no value and
// valueShown 0. PEL 3 has status 12 in 40009, so it shows kNoValueText.
TEST_F(ListPolling, AnsweringInstrumentsGetNameImageAndValue) {
    auto orv = bus.Add(1, Weigher(5003));
    SetWeight(*orv, 40012, 1500, 1);
    auto io = bus.Add(2, Weigher(2006));
    SetWeight(*io, 40012, 1500, 1);
    auto pel = bus.Add(3, Weigher(2002));
    pel->SetRegister(40009, 12);
    Watch({1, 2, 3});
    Pass();

    EXPECT_EQ(rows.Of(1).texts[0], "  ORV 5P");
    EXPECT_EQ(rows.Of(1).image, kImageOrv);
    EXPECT_EQ(rows.Of(1).texts[2], "   150.0");
    EXPECT_EQ(rows.Of(2).texts[0], "  HOLM 3");
    EXPECT_EQ(rows.Of(2).image, kImageOther);
    EXPECT_EQ(rows.Of(2).texts[2], "") << "I/O modules show no value";
    EXPECT_EQ(rows.Of(3).texts[0], "  PEL 3");
    EXPECT_EQ(rows.Of(3).texts[2], kNoValueText);
    EXPECT_EQ(records[1].noAnswer, 0);
    EXPECT_EQ(records[1].valueShown, 1);
    EXPECT_EQ(records[2].valueShown, 0);
    EXPECT_EQ(records[3].typeIndex, kTypePel3);

    // An unchanged value is not written again.
    const int changes = rows.textChanges;
    // An unchanged pass makes no SetText call, and a changed weight costs exactly one.
    Pass();
    EXPECT_EQ(rows.textChanges, changes);
    SetWeight(*orv, 40012, 1510, 1);
    Pass();
    EXPECT_EQ(rows.Of(1).texts[2], "   151.0");
    EXPECT_EQ(rows.textChanges, changes + 1);
}

TEST_F(ListPolling, SilencedInstrumentEmptiesAfterOneFailureAndReturnsWithinTenPasses) {
    auto orv = bus.Add(1, Weigher(2001));
    SetWeight(*orv, 40012, 42, 0);
    Watch({1});
    Pass();
    ASSERT_EQ(rows.Of(1).texts[0], "  ORV 3");

    // Once silent, an instrument is asked twice in one pass. Its row then loses name, value and
    // image, and its record is marked unanswered with no type.
    bus.SetSilent(1, true);
    line.ClearExchanges();
    Pass();
    EXPECT_EQ(line.Exchanges().size(), 2U) << "an answering instrument is polled with one retry";
    EXPECT_EQ(rows.Of(1).texts[0], "");
    EXPECT_EQ(rows.Of(1).texts[2], "");
    EXPECT_EQ(rows.Of(1).image, kImageNone);
    EXPECT_EQ(records[1].noAnswer, 1);
    EXPECT_EQ(records[1].typeIndex, 0);

    // A silent address is tried on every 4th to 10th pass, without retry.
    line.ClearExchanges();
    // A silent address is tried once every 4 to 10 passes, so 30 passes give between 3 tries (30 /
    // 10) and 7 tries (30 / 4, rounded down).
    for (int pass = 0; pass < 30; ++pass)
        Pass();
    const auto tries = line.Exchanges().size();
    EXPECT_GE(tries, 3U);
    EXPECT_LE(tries, 7U);

    bus.SetSilent(1, false);
    int passes = 0;
    // The cap of 20 makes an instrument that never returns fail the test instead of hanging it.
    while (rows.Of(1).texts[0] != "  ORV 3" && passes < 20) {
        Pass();
        ++passes;
    }
    EXPECT_LE(passes, 10);
    EXPECT_EQ(rows.Of(1).texts[2], "      42");
}

TEST_F(ListPolling, FailureCostsDoubleAndSilentRowsArePassedOver) {
    // 9600 baud: a budget of 4. Addresses 1 and 2 never answer, 3 to 6 do.
    for (int address = 3; address <= 6; ++address)
        bus.Add(address, Weigher(2003));
    Watch({1, 2, 3, 4, 5, 6});
    poller->Tick();
    // 1 fails (2 units), 2 fails (2 units): the tick ends there.
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2}));
    line.ClearExchanges();
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{3, 4, 5, 6}));
    // The tick after the last row only sends the scan back to the top.
    line.ClearExchanges();
    poller->Tick();
    EXPECT_TRUE(line.Exchanges().empty());
    EXPECT_EQ(poller->ScanRow(), -1);
    // Next pass: 1 and 2 have just been tried and are passed over at no cost.
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{3, 4, 5, 6}));
}

// Type code 2005 is unknown. The reply still costs one unit, so all four polls fit the budget of
// 4, but the record becomes noAnswer and the row keeps only its blanks.
TEST_F(ListPolling, UnknownTypeCodeMarksSilentWithoutExtraCost) {
    auto odd = bus.Add(1, Weigher(2005));
    bus.Add(2, Weigher(2001));
    bus.Add(3, Weigher(2001));
    bus.Add(4, Weigher(2001));
    Watch({1, 2, 3, 4});
    poller->Tick();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(records[1].noAnswer, 1);
    EXPECT_EQ(rows.Of(1).texts[0], "  ");

    // An answering instrument that turns into an unknown type loses its row.
    Pass();
    ASSERT_EQ(rows.Of(2).texts[0], "  ORV 3");
    // A known instrument whose type code changes to an unknown one loses its row texts on the next
    // pass.
    bus.At(2)->SetRegister(40001, 1234);
    Pass();
    EXPECT_EQ(rows.Of(2).texts[0], "");
    EXPECT_EQ(records[2].noAnswer, 1);
    (void)odd;
}

// With perPage 5, six rows are polled, because the row after the page is counted as partly
// visible. Rows never in view keep the rebuild's blank name.
TEST_F(ListPolling, OnlyVisibleRowsArePolled) {
    for (int address = 1; address <= 30; ++address)
        bus.Add(address, Weigher(2001));
    Watch({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
    rows.perPage = 5; // rows 0-5 are (at least partly) visible
    Pass();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    rows.top = 20; // scrolled down
    line.ClearExchanges();
    Pass();
    EXPECT_EQ(PolledAddresses(), (std::vector<int>{21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(rows.Of(21).texts[0], "  ORV 3");
    EXPECT_EQ(rows.Of(10).texts[0], "  ") << "never visible, never polled";
}

TEST_F(ListPolling, NoPortMakesEveryPollFailQuietly) {
    bus.Add(1, Weigher(2001));
    Watch({1});
    Pass();
    ASSERT_EQ(rows.Of(1).texts[0], "  ORV 3");
    // With the port closed, every poll fails. The row empties as for a silent instrument, and no
    // prompt appears.
    comm->ClosePort();
    Pass();
    EXPECT_EQ(rows.Of(1).texts[0], "");
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
