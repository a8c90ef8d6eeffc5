// The master behind a Modbus TCP gateway (a port named mbtcp://) on a byte-exact scripted line:
// the MBAP header in place of the CRC, the checks of the reply's header, the gateway's own
// exceptions as the slave's silence, and the lines the traffic capture makes of it all. Frames
// are laid out by hand from the Modbus TCP layout: transaction id, protocol 0, the count of the
// bytes after the length field, unit id = slave address, then function and data.
#include "comm/traffic_capture.h"
#include "comm_fixture.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pondix {
namespace {

using test::Bytes;
using test::HexBytes;

constexpr std::uint16_t kUntouched = 0xBEEF;

class ModbusTcpMasterTest : public test::CommFixture {
protected:
    void SetUp() override {
        setup.SetPortName("mbtcp://gateway-1");
        ASSERT_EQ(comm.OpenPort(), 1);
        ASSERT_TRUE(prompter.Prompts().empty());
        comm.SetTrafficListener(&capture);
    }
    void TearDown() override { comm.SetTrafficListener(nullptr); }

    TrafficCapture capture{clock};
};

TEST_F(ModbusTcpMasterTest, RequestsCarryTheMbapHeaderAndNoCrcNorSilence) {
    line.Expect(HexBytes("00 01 00 00 00 06 11 03 00 6B 00 03"),
                HexBytes("00 01 00 00 00 09 11 03 06 AE 41 56 52 43 40"));
    std::uint16_t values[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    ASSERT_EQ(comm.ReadRegisters(0x11, 40108, 3, Exchange::Silent(), values), kModbusOk);
    EXPECT_EQ(values[0], 0xAE41);
    EXPECT_EQ(values[1], 0x5652);
    EXPECT_EQ(values[2], 0x4340);
    EXPECT_EQ(values[3], kUntouched);
    // Up to the byte count first (MBAP header, unit, function, count), then the data; nothing
    // waits on the clock before the request.
    ASSERT_EQ(line.Reads().size(), 2U);
    EXPECT_EQ(line.Reads()[0].requested, 9U);
    EXPECT_EQ(line.Reads()[1].requested, 6U);
    EXPECT_TRUE(std::none_of(line.Events().begin(), line.Events().end(),
                             [](const std::string& e) { return e.rfind("wait", 0) == 0; }));

    // Each request takes the next transaction id; writes and coils as a gateway echoes them.
    line.Expect(HexBytes("00 02 00 00 00 06 01 06 00 09 00 07"),
                HexBytes("00 02 00 00 00 06 01 06 00 09 00 07"));
    EXPECT_EQ(comm.WriteRegister(1, 40010, 7, Exchange::Silent()), kModbusOk);
    line.Expect(HexBytes("00 03 00 00 00 0B 01 10 00 09 00 02 04 3F 80 00 00"),
                HexBytes("00 03 00 00 00 06 01 10 00 09 00 02"));
    const float one = 1.0F;
    EXPECT_EQ(comm.WriteFloats(1, 40010, 1, Exchange::Silent(), &one), kModbusOk);
    line.Expect(HexBytes("00 04 00 00 00 06 02 05 00 63 FF 00"),
                HexBytes("00 04 00 00 00 06 02 05 00 63 FF 00"));
    EXPECT_EQ(comm.WriteCoil(2, 100, true, Exchange::Silent()), kModbusOk);
    EXPECT_TRUE(line.ScriptDone());
}

TEST_F(ModbusTcpMasterTest, ReplyWhoseHeaderDoesNotBelongIsReceiveErrorAndRetried) {
    // Rows: a reply to the first attempt (transaction 1) that is wrong in one part of the MBAP
    // header or the unit id; the second attempt (transaction 2) is answered properly.
    const struct {
        const char* what;
        const char* reply;
    } cases[] = {
        {"another transaction id", "00 07 00 00 00 05 01 03 02 12 34"},
        {"protocol 1", "00 01 00 01 00 05 01 03 02 12 34"},
        {"length one too many", "00 01 00 00 00 06 01 03 02 12 34"},
        {"length one too few", "00 01 00 00 00 04 01 03 02 12 34"},
        {"another unit id", "00 01 00 00 00 05 02 03 02 12 34"},
        {"another function", "00 01 00 00 00 05 01 04 02 12 34"},
    };
    std::uint16_t transaction = 0;
    auto header = [&](std::uint16_t id) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X %02X", id >> 8, id & 0xFF);
        return std::string(text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool wrongId = std::string(c.what) == "another transaction id";
        // The row's reply, with the transaction id of the attempt it answers unless that is the
        // fault.
        auto wrongReply = [&](std::uint16_t id) {
            std::string reply = c.reply;
            if (!wrongId)
                reply.replace(0, 5, header(id));
            return HexBytes(reply);
        };
        const std::string request = " 00 00 00 06 01 03 00 00 00 01";
        const std::uint16_t first = ++transaction;
        const std::uint16_t second = ++transaction;
        line.Expect(HexBytes(header(first) + request), wrongReply(first));
        line.Expect(HexBytes(header(second) + request),
                    HexBytes(header(second) + " 00 00 00 05 01 03 02 00 05"));
        std::uint16_t value = kUntouched;
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(1), &value), kModbusOk);
        EXPECT_EQ(value, 5);

        // Without a further attempt the fault is the transaction's result.
        const std::uint16_t only = ++transaction;
        line.Expect(HexBytes(header(only) + request), wrongReply(only));
        value = kUntouched;
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(0), &value), kReceiveError);
        EXPECT_EQ(value, kUntouched);
        EXPECT_TRUE(line.ScriptDone());
    }
}

TEST_F(ModbusTcpMasterTest, GatewayExceptionsAreTheSlavesSilenceOthersTheirCodes) {
    // 0A: the gateway has no path to the slave; 0B: the slave did not answer the gateway. Both
    // are retried as silence is, and an interactive exchange asks Retry/Cancel for them.
    line.Expect(HexBytes("00 01 00 00 00 06 05 03 00 00 00 01"),
                HexBytes("00 01 00 00 00 03 05 83 0A"));
    line.Expect(HexBytes("00 02 00 00 00 06 05 03 00 00 00 01"),
                HexBytes("00 02 00 00 00 03 05 83 0B"));
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    std::uint16_t value = kUntouched;
    EXPECT_EQ(comm.ReadRegisters(5, 40001, 1, Exchange{1, 0, true, kNoOwner}, &value), kNoResponse);
    EXPECT_EQ(value, kUntouched);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, CSerialComm::ResultText(kNoResponse));

    // The slave's own exception is its code, at once.
    line.Expect(HexBytes("00 03 00 00 00 06 05 05 00 63 FF 00"),
                HexBytes("00 03 00 00 00 03 05 85 02"));
    EXPECT_EQ(comm.WriteCoil(5, 100, true, Exchange{3, 0, false, kNoOwner}),
              kExceptionIllegalDataAddress);
    EXPECT_TRUE(line.ScriptDone());

    const std::vector<std::string> lines = capture.Ring().Lines();
    const std::vector<std::string> expected = {
        "  >>  00 01 00 00 00 06 05 03 00 00 00 01  slave 5, read registers 40001, count 1",
        "  <<  00 01 00 00 00 03 05 83 0A  slave 5, exception to function 3, code 0A: " +
            LoadString(str::kGatewayPathUnavailable),
        "  >>  00 02 00 00 00 06 05 03 00 00 00 01  slave 5, read registers 40001, count 1",
        "  <<  00 02 00 00 00 03 05 83 0B  slave 5, exception to function 3, code 0B: " +
            LoadString(str::kGatewayTargetNoAnswer),
        "  --  result 4 No responce from slave, attempt 2",
        "  >>  00 03 00 00 00 06 05 05 00 63 FF 00  slave 5, write coil 100 on",
        "  <<  00 03 00 00 00 03 05 85 02  slave 5, exception to function 5, code 02: Illegal "
        "data address (exception responce 02)",
        "  --  result 8 Illegal data address (exception responce 02), attempt 1",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The time before the arrows is the capture's own.
        EXPECT_EQ(lines[i].substr(lines[i].find(" ms") + 3), expected[i]) << "line " << i;
    }
}

TEST(ModbusTcpTrafficDecoding, HeaderFaultsAreSaid) {
    const Bytes request = HexBytes("00 09 00 00 00 06 01 03 00 00 00 01");
    const struct {
        const char* reply;
        const char* meaning;
    } rows[] = {
        {"00 09 00 00 00 05 01 03 02 12 34", "slave 1, registers 40001, count 1 read"},
        {"00 09 00 01 00 05 01 03 02 12 34",
         "slave 1, registers 40001, count 1 read; MBAP protocol 1, not 0"},
        {"00 09 00 00 00 07 01 03 02 12 34",
         "slave 1, registers 40001, count 1 read; MBAP length 7, but 5 bytes follow it"},
        {"00 08 00 00 00 05 01 03 02 12 34",
         "slave 1, registers 40001, count 1 read; transaction 8, but 9 was asked"},
        {"00 09 00 00 00", "incomplete frame"},
    };
    for (const auto& row : rows) {
        const Bytes reply = HexBytes(row.reply);
        EXPECT_EQ(
            DecodeReply(request.data(), request.size(), reply.data(), reply.size(), Framing::kMbap),
            row.meaning)
            << row.reply;
    }
    EXPECT_EQ(DecodeRequest(request.data(), request.size(), Framing::kMbap),
              "slave 1, read registers 40001, count 1");
    // Over RTU a code 0B is only an unknown code.
    const Bytes rtuRequest = HexBytes("01 03 00 00 00 01", true);
    const Bytes rtuGatewayCode = HexBytes("01 83 0B", true);
    EXPECT_EQ(DecodeReply(rtuRequest.data(), rtuRequest.size(), rtuGatewayCode.data(),
                          rtuGatewayCode.size()),
              "slave 1, exception to function 3, code 0B: Illegal exception responce code");
}

} // namespace
} // namespace pondix
