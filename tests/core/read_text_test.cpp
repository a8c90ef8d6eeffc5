/*
 * Checks ReadText against the scripted line: the request it sends, how register bytes become text,
 * the limit of 100 registers, and when a failure empties the text and puts up a box. Each case
 * scripts the exact request and reply, then checks the string and the prompts the call left
 * behind.
 */
#include "comm/modbus_crc.h"
#include "comm_fixture.h"
#include "instrument/read_text.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

using test::Bytes;
using test::HexBytes;

class ReadTextTest : public test::CommFixture {
protected:
    // Slave 5, function 3, first register 0x0063 = 40100 - 40001, three registers; the true flag
    // has HexBytes end the frame with its CRC.
    const Bytes request = HexBytes("05 03 00 63 00 03", true); // 3 registers from 40100
};

TEST_F(ReadTextTest, TextEndsAtTheFirstZeroByteOrAfterTheLastRegister) {
    Open();
    const struct {
        const char* reply;
        const char* text;
    } cases[] = {
        {"05 03 06 41 42 43 00 44 45", "ABC"},
        {"05 03 06 41 42 43 20 20 20", "ABC   "},
        {"05 03 06 00 41 42 43 44 45", ""},
        {"05 03 06 41 42 43 44 45 46", "ABCDEF"},
    };
    for (const auto& c : cases) {
        line.Expect(request, HexBytes(c.reply, true));
        // Seeded with other text so that each case shows the old contents are replaced, not
        // appended to.
        std::string text = "old";
        EXPECT_TRUE(ReadText(comm, 5, 40100, 3, true, kNoOwner, text));
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ReadTextTest, MoreThanHundredRegistersSendNothingAndKeepTheText) {
    Open();
    std::string text = "kept";
    // 101 is one past the largest count, so the call fails before anything is written and, unlike
    // a failed exchange, leaves the text as it was.
    EXPECT_FALSE(ReadText(comm, 5, 40100, 101, true, kNoOwner, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(EventsSinceOpen().empty());
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ReadTextTest, HundredRegistersGiveAtMostTwoHundredCharacters) {
    Open();
    // Count byte 200 = 100 registers x 2 bytes; the two spare bytes added after the data take the
    // CRC computed over everything before them.
    Bytes reply = {0x05, 0x03, 200};
    reply.insert(reply.end(), 200, 'x');
    reply.resize(reply.size() + 2);
    AppendModbusCrc(reply.data(), reply.size() - 2);
    line.Expect(HexBytes("05 03 00 63 00 64", true), reply);
    std::string text;
    EXPECT_TRUE(ReadText(comm, 5, 40100, 100, false, kNoOwner, text));
    EXPECT_EQ(text, std::string(200, 'x'));
}

TEST_F(ReadTextTest, FailureEmptiesTheTextAndReportsOnlyWhenInteractive) {
    Open();
    const OwnerHandle owner = test::TestOwner(5);
    // Silent line: four attempts (3 retries), one Retry/Cancel question, no second box.
    for (int i = 0; i < 4; ++i)
        line.Expect(request, {});
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    std::string text = "old";
    EXPECT_FALSE(ReadText(comm, 5, 40100, 3, true, owner, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(line.Written().size(), 4U);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::RetryCancel);

    // An exception reply is shown once, in an OK box owned by the caller.
    prompter.Clear();
    line.Expect(request, HexBytes("05 83 02", true));
    text = "old";
    EXPECT_FALSE(ReadText(comm, 5, 40100, 3, true, owner, text));
    EXPECT_EQ(text, "");
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, CSerialComm::ResultText(kExceptionIllegalDataAddress));
    EXPECT_EQ(prompter.Prompts()[0].owner, owner);

    prompter.Clear();
    line.Expect(request, HexBytes("05 83 02", true));
    text = "old";
    // The same exception with interactive false still fails and empties the text, but shows
    // nothing.
    EXPECT_FALSE(ReadText(comm, 5, 40100, 3, false, owner, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(prompter.Prompts().empty());

    line.Disconnect();
    EXPECT_FALSE(ReadText(comm, 5, 40100, 3, true, owner, text));
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, CSerialComm::ResultText(kNoPort));
}

} // namespace
} // namespace pondix
