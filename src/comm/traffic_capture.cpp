/*
 * Turns Modbus frames into readable traffic lines and keeps statistics for each address. The
 * decode functions strip the framing with Unframe, read the slave, function and fields, and append
 * any remark on the frame's shape. TrafficCapture calls them from the listener events, formats
 * each line with its time and direction, and pushes it into a TrafficRing under ringMutex_.
 * FrameSent keeps the last request, which both reply decoding and RequestAddress read, so a reply
 * is matched only against the most recently sent frame. AttemptEnded and TransactionEnded update
 * the per-address counts and response-time samples under statisticsMutex_, and Addresses reads
 * them back with medians and 95th percentiles.
 */
#include "comm/traffic_capture.h"

#include "comm/modbus_crc.h"
#include "comm/text_arguments.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include "comm/bus_address.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace pondix {

namespace {

// The monitor's words (string table 61010-61029).
constexpr int kReadRequestId = 61010;    // slave, first register, count
constexpr int kWriteRegisterId = 61011;  // slave, register, value
constexpr int kWriteRegistersId = 61012; // slave, first register, count
constexpr int kWriteCoilId = 61013;      // slave, coil, on/off
constexpr int kOnId = 61014;
constexpr int kOffId = 61015;
constexpr int kOtherFunctionId = 61016;  // slave, function
constexpr int kReadReplyId = 61017;      // slave, first register, count
constexpr int kRegisterReplyId = 61018;  // slave, register, value
constexpr int kRegistersReplyId = 61019; // slave, first register, count
constexpr int kCoilReplyId = 61020;      // slave, coil, on/off
constexpr int kExceptionReplyId = 61021; // slave, function, code, text
constexpr int kIncompleteFrameId = 61022;
constexpr int kChecksumWrongId = 61023;
constexpr int kTransactionEndId = 61024; // code, text, attempts
constexpr int kSuccessTextId = 61025;
constexpr int kReplyToOtherId = 61026; // slave, function

// Shown in place of a response time when none was measured.
constexpr int kNoTimeText = 62013; // "-"
// SuggestedAdditionalTimeoutMs asks for kSuggestedShare times the response and rounds the extra
// time up to whole steps of kSuggestionStepMs.
constexpr int kSuggestionStepMs = 10;
constexpr double kSuggestedShare = 1.5;

// The result texts of the codes 1-15 (the same words the master's messages use).
constexpr int kFirstTransportTextId = 10000; // codes 1-5 are 10000-10004
constexpr int kIllegalDataTextId = 10007;    // code 6
constexpr int kFirstExceptionTextId = 10020; // codes 7-15 are 10020-10028

// These are the function codes the decoders spell out; any other function is shown only by its
// number.
constexpr std::uint8_t kReadHoldingRegisters = 3;
constexpr std::uint8_t kWriteSingleCoil = 5;
constexpr std::uint8_t kWriteSingleRegister = 6;
constexpr std::uint8_t kWriteMultipleRegisters = 16;
// This bit is set in a reply's function code to mark an exception reply.
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kShortestFrame = 4; // address, function, CRC
// Coils are shown counted from 1, so a wire address of 0 is coil 1.
constexpr unsigned kFirstCoil = 1;

// Reads a big-endian 16-bit field: bytes 0x01 0x2C give 300.
unsigned Word(const std::uint8_t* bytes) {
    return static_cast<unsigned>(bytes[0]) << 8 | bytes[1];
}

std::string Number(unsigned value) {
    return std::to_string(value);
}

// Shifts the wire address by kFirstRegister, so shown register numbers follow that base.
std::string RegisterNumber(const std::uint8_t* address) {
    return Number(static_cast<unsigned>(kFirstRegister) + Word(address));
}

// Shows the value in decimal and as four hex digits, e.g. 300 (0x012C).
std::string ValueText(const std::uint8_t* bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", Word(bytes));
    return Number(Word(bytes)) + " (0x" + hex + ")";
}

// Any nonzero high byte reads as on; the low byte is not looked at.
std::string CoilState(const std::uint8_t* bytes) {
    return LoadString(bytes[0] != 0 ? kOnId : kOffId);
}

// The remark on the frame's shape that goes after its meaning, or empty for a sound frame.
std::string FrameRemark(const std::uint8_t* bytes, std::size_t count) {
    // A frame shorter than address, function and two CRC bytes has no CRC to check, so only its
    // incompleteness is said.
    if (count < kShortestFrame)
        return LoadString(kIncompleteFrameId);
    if (!ModbusCrcMatches(bytes, count))
        return LoadString(kChecksumWrongId);
    return {};
}

// A frame's slave address, function and data, without the framing around them, and the remark on
// that framing.
struct Unframed {
    const std::uint8_t* bytes = nullptr;
    std::size_t count = 0; // without the CRC
    std::string remark;
    bool complete = false; // holds at least the slave address and the function
};

// RTU keeps the address at the start, drops the two trailing CRC bytes from the count and checks
// length and CRC through FrameRemark. Any other framing skips AddressOffset header bytes and
// checks the header's protocol and length fields against what arrived.
Unframed Unframe(const std::uint8_t* bytes, std::size_t count, Framing framing) {
    Unframed frame;
    if (framing == Framing::kRtu) {
        frame.bytes = bytes;
        // Guards the subtraction: a frame of 0 or 1 byte gets count 0 and is incomplete.
        frame.count = count >= 2 ? count - 2 : 0;
        frame.complete = count >= 2;
        frame.remark = FrameRemark(bytes, count);
        return frame;
    }
    const std::size_t offset = AddressOffset(framing);
    // At least the unit address and the function byte must follow the header.
    frame.complete = count >= offset + 2;
    if (!frame.complete) {
        frame.remark = LoadString(kIncompleteFrameId);
        return frame;
    }
    frame.bytes = bytes + offset;
    frame.count = count - offset;
    // Only the first header fault is remarked, so a wrong protocol hides a wrong length.
    if (MbapProtocol(bytes) != kMbapProtocol)
        frame.remark = LoadStringWith(str::kMbapProtocolWrong, {Number(MbapProtocol(bytes))});
    else if (MbapLength(bytes) != frame.count)
        frame.remark =
            LoadStringWith(str::kMbapLengthWrong,
                           {Number(MbapLength(bytes)), Number(static_cast<unsigned>(frame.count))});
    return frame;
}

// Joins meaning and remark with "; ", or returns whichever one is non-empty.
std::string WithRemark(std::string meaning, const std::string& remark) {
    if (remark.empty())
        return meaning;
    return meaning.empty() ? remark : meaning + "; " + remark;
}

} // namespace

std::string HexText(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 3);
    // Each byte becomes two upper-case digits, high nibble first, so 0x0A gives "0A".
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// A frame too short to hold slave and function yields only the incomplete text. Otherwise the
// function code picks the fields, and a data part too short leaves the meaning empty, so only the
// remark shows, if there is one.
std::string DecodeRequest(const std::uint8_t* frame, std::size_t count, Framing framing) {
    const Unframed unframed = Unframe(frame, count, framing);
    if (!unframed.complete)
        return LoadString(kIncompleteFrameId);
    const std::uint8_t* bytes = unframed.bytes;
    const std::string slave = Number(bytes[0]);
    const std::size_t data = unframed.count; // bytes before the CRC
    std::string meaning;
    switch (bytes[1]) {
    // A read or a single write needs address, function and two words (6 bytes); a multiple write
    // also needs its byte count (7).
    case kReadHoldingRegisters:
        if (data >= 6)
            meaning = LoadStringWith(kReadRequestId,
                                     {slave, RegisterNumber(bytes + 2), Number(Word(bytes + 4))});
        break;
    case kWriteSingleRegister:
        if (data >= 6)
            meaning = LoadStringWith(kWriteRegisterId,
                                     {slave, RegisterNumber(bytes + 2), ValueText(bytes + 4)});
        break;
    case kWriteMultipleRegisters:
        if (data >= 7)
            meaning = LoadStringWith(kWriteRegistersId,
                                     {slave, RegisterNumber(bytes + 2), Number(Word(bytes + 4))});
        break;
    case kWriteSingleCoil:
        if (data >= 6)
            meaning = LoadStringWith(
                kWriteCoilId, {slave, Number(Word(bytes + 2) + kFirstCoil), CoilState(bytes + 4)});
        break;
    // Unknown functions are named by number, without reading their data.
    default:
        meaning = LoadStringWith(kOtherFunctionId, {slave, Number(bytes[1])});
        break;
    }
    return WithRemark(meaning, unframed.remark);
}

// Decodes a reply against the last request. Exception replies are decoded without the request.
// Other replies are decoded only when the request has the same slave and function, since a read
// reply carries no register address and borrows it from the request.
std::string DecodeReply(const std::uint8_t* requestFrame, std::size_t requestFrameCount,
                        const std::uint8_t* replyFrame, std::size_t replyFrameCount,
                        Framing framing) {
    const Unframed unframed = Unframe(replyFrame, replyFrameCount, framing);
    if (!unframed.complete)
        return LoadString(kIncompleteFrameId);
    const std::uint8_t* reply = unframed.bytes;
    // RTU counts the CRC in, which the checks of the data's length below allow for.
    const std::size_t replyCount = unframed.count + TrailerLength(framing);
    const std::string slave = Number(reply[0]);
    std::string remark = unframed.remark;
    const std::size_t offset = AddressOffset(framing);
    const std::uint8_t* request = nullptr;
    std::size_t requestCount = 0;
    // The request is used only when it reaches past the header; otherwise a normal reply shows as
    // answering another frame.
    if (requestFrame != nullptr && requestFrameCount > offset) {
        request = requestFrame + offset;
        requestCount = requestFrameCount - offset;
    }
    // A gateway's reply answers the frame whose transaction id it repeats.
    if (framing == Framing::kMbap && remark.empty() && request != nullptr &&
        MbapTransactionId(replyFrame) != MbapTransactionId(requestFrame))
        remark =
            LoadStringWith(str::kMbapTransactionWrong, {Number(MbapTransactionId(replyFrame)),
                                                        Number(MbapTransactionId(requestFrame))});
    const std::uint8_t function = reply[1];
    // An exception reply needs its code byte after the function.
    if ((function & kExceptionBit) != 0) {
        if (replyCount < 3)
            return LoadString(kIncompleteFrameId);
        const std::uint8_t code = reply[2];
        // Codes 1-8 map in order onto the result codes that start at kExceptionIllegalFunction,
        // and any other code becomes kExceptionOther. Code 3, for example, gives
        // ResultCode(kExceptionIllegalFunction) + 2.
        const int result = code >= 1 && code <= 8 ? ResultCode(kExceptionIllegalFunction) + code - 1
                                                  : ResultCode(kExceptionOther);
        char codeText[4];
        // Shows the code as two hex digits, so 0x0B gives "0B".
        std::snprintf(codeText, sizeof codeText, "%02X", code);
        std::string codeMeaning = ResultCodeText(static_cast<ModbusResult>(result));
        // Over MBAP, a gateway's exception codes get the gateway's own wording instead of the
        // generic result text.
        if (framing == Framing::kMbap && IsGatewayException(code))
            codeMeaning = LoadString(code == kGatewayPathUnavailable ? str::kGatewayPathUnavailable
                                                                     : str::kGatewayTargetNoAnswer);
        // The function is shown without the exception bit, so 0x83 shows as 3.
        return WithRemark(
            LoadStringWith(kExceptionReplyId, {slave, Number(function & ~kExceptionBit & 0xFFU),
                                               codeText, codeMeaning}),
            remark);
    }
    // A reply that does not belong to the request is shown for what it claims to be.
    if (request == nullptr || requestCount < 6 || request[1] != function || request[0] != reply[0])
        return WithRemark(LoadStringWith(kReplyToOtherId, {slave, Number(function)}), remark);

    std::string meaning;
    switch (function) {
    case kReadHoldingRegisters:
        // A read reply gives a byte count at two bytes per register, so a count of 10 shows 5
        // registers, starting at the request's first register.
        if (replyCount >= 3)
            meaning = LoadStringWith(kReadReplyId, {slave, RegisterNumber(request + 2),
                                                    Number(static_cast<unsigned>(reply[2] / 2))});
        break;
    // Write replies echo the address and value, so these are read from the reply itself.
    case kWriteSingleRegister:
        if (replyCount >= 6)
            meaning = LoadStringWith(kRegisterReplyId,
                                     {slave, RegisterNumber(reply + 2), ValueText(reply + 4)});
        break;
    case kWriteMultipleRegisters:
        if (replyCount >= 6)
            meaning = LoadStringWith(kRegistersReplyId,
                                     {slave, RegisterNumber(reply + 2), Number(Word(reply + 4))});
        break;
    case kWriteSingleCoil:
        if (replyCount >= 6)
            meaning = LoadStringWith(
                kCoilReplyId, {slave, Number(Word(reply + 2) + kFirstCoil), CoilState(reply + 4)});
        break;
    default:
        meaning = LoadStringWith(kOtherFunctionId, {slave, Number(function)});
        break;
    }
    return WithRemark(meaning, remark);
}

// Maps each result code onto its string range by its offset from the range's first code; a code
// outside every range gives the question marks.
std::string ResultCodeText(ModbusResult result) {
    const int code = ResultCode(result);
    if (code == 0)
        return LoadString(kSuccessTextId);
    if (code >= ResultCode(kNoPort) && code <= ResultCode(kChecksumError))
        return LoadString(kFirstTransportTextId + code - ResultCode(kNoPort));
    if (code == ResultCode(kIllegalTransmitData))
        return LoadString(kIllegalDataTextId);
    if (code >= ResultCode(kExceptionIllegalFunction) && code <= ResultCode(kExceptionOther))
        return LoadString(kFirstExceptionTextId + code - ResultCode(kExceptionIllegalFunction));
    return "??????";
}

// Combines the numeric code, its text from ResultCodeText and the attempt count into one
// end-of-transaction text.
std::string DecodeEnd(ModbusResult result, int attempts) {
    return LoadStringWith(kTransactionEndId,
                          {Number(static_cast<unsigned>(ResultCode(result))),
                           ResultCodeText(result), Number(static_cast<unsigned>(attempts))});
}

// A capacity of 0 becomes 1, so the modulo in Push and LinesFrom never divides by zero.
TrafficRing::TrafficRing(std::size_t capacity) : lines_(capacity == 0 ? 1 : capacity) {}

void TrafficRing::Push(std::string line) {
    // This is the slot after the newest line. When the ring is full it is head_, so the oldest
    // line is overwritten and head_ moves on. With capacity 3, full and head_ 0, the push writes
    // slot 0 and head_ becomes 1.
    const std::size_t slot = (head_ + count_) % lines_.size();
    lines_[slot] = std::move(line);
    if (count_ < lines_.size())
        ++count_;
    else
        head_ = (head_ + 1) % lines_.size();
    // next_ counts every push, overwriting ones included, so sequence numbers keep rising past the
    // capacity.
    ++next_;
}

void TrafficRing::Clear() {
    for (auto& line : lines_)
        line.clear();
    // next_ is kept, so a reader's sequence numbers stay valid after Clear and the cleared lines
    // are not returned again.
    head_ = 0;
    count_ = 0;
}

std::vector<std::string> TrafficRing::Lines() const {
    return LinesFrom(next_ - count_);
}

std::vector<std::string> TrafficRing::LinesFrom(std::uint64_t first) const {
    // The held sequence numbers run from oldest to next_ - 1, and line seq sits seq - oldest slots
    // after head_. Asking for a number below oldest starts at the oldest held line, since
    // overwritten lines are gone.
    const std::uint64_t oldest = next_ - count_;
    if (first < oldest)
        first = oldest;
    std::vector<std::string> out;
    // Returns empty when nothing came since first, or when first lies ahead of next_.
    if (first >= next_)
        return out;
    out.reserve(static_cast<std::size_t>(next_ - first));
    for (std::uint64_t seq = first; seq < next_; ++seq)
        out.push_back(lines_[(head_ + static_cast<std::size_t>(seq - oldest)) % lines_.size()]);
    return out;
}

std::string FormatTrafficLine(std::int64_t micros, TrafficDirection direction,
                              const std::string& hex, const std::string& meaning) {
    // Indexed by the enum's order, which has to stay kSent, kReceived, kEcho, kEnd.
    static constexpr const char* kArrows[] = {">>", "<<", "<>", "--"};
    char head[48];
    // Prints milliseconds with three decimals in a field 12 wide, so 1234567 microseconds gives
    // 1234.567 right-aligned.
    std::snprintf(head, sizeof head, "%12.3f ms  %s  ", static_cast<double>(micros) / 1000.0,
                  kArrows[static_cast<int>(direction)]);
    std::string line = head;
    // End lines have no bytes, so they get no hex and no separator.
    if (!hex.empty())
        line += hex + "  ";
    return line + meaning;
}

// Line times count from the capture's construction, not from the clock's zero.
TrafficCapture::TrafficCapture(Clock& clock, std::size_t capacity)
    : clock_(clock), startMicros_(clock.NowMicros()), ring_(capacity) {}

void TrafficCapture::Add(TrafficDirection direction, const std::string& hex,
                         const std::string& meaning) {
    std::string line =
        FormatTrafficLine(clock_.NowMicros() - startMicros_, direction, hex, meaning);
    // The sink gets the line before it is stored and outside ringMutex_, so a slow sink does not
    // hold up readers of the ring.
    if (sink_)
        sink_(line);
    const std::lock_guard lock(ringMutex_);
    ring_.Push(std::move(line));
}

// The two mutexes are taken one after the other, never together.
void TrafficCapture::Clear() {
    {
        const std::lock_guard lock(ringMutex_);
        ring_.Clear();
    }
    const std::lock_guard lock(statisticsMutex_);
    addresses_.clear();
}

std::uint64_t TrafficCapture::NextSequence() const {
    const std::lock_guard lock(ringMutex_);
    return ring_.NextSequence();
}

// next is read under the same lock as the lines, so a reader can pass it as its next first without
// missing or repeating held lines.
std::vector<std::string> TrafficCapture::LinesFrom(std::uint64_t first, std::uint64_t& next) const {
    const std::lock_guard lock(ringMutex_);
    next = ring_.NextSequence();
    return ring_.LinesFrom(first);
}

// Keeps the request for DecodeReply and RequestAddress, marks its end time for response times and
// clears any earlier reply's end.
void TrafficCapture::FrameSent(const std::uint8_t* bytes, std::size_t count) {
    if (paused_)
        return;
    lastRequest_.assign(bytes, bytes + count);
    requestEndMicros_ = clock_.NowMicros();
    replyEndMicros_ = -1;
    requestInTransaction_ = true;
    Add(TrafficDirection::kSent, HexText(bytes, count), DecodeRequest(bytes, count, framing_));
}

void TrafficCapture::EchoReceived(const std::uint8_t* bytes, std::size_t count) {
    if (paused_)
        return;
    // An echo is decoded as a request, since it repeats the sent frame.
    Add(TrafficDirection::kEcho, HexText(bytes, count), DecodeRequest(bytes, count));
}

void TrafficCapture::FrameReceived(const std::uint8_t* bytes, std::size_t count) {
    if (paused_)
        return;
    // Records the reply's end time, which AttemptEnded turns into a response time.
    replyEndMicros_ = clock_.NowMicros();
    Add(TrafficDirection::kReceived, HexText(bytes, count),
        DecodeReply(lastRequest_.data(), lastRequest_.size(), bytes, count, framing_));
}

void TrafficCapture::TransactionEnded(ModbusResult result, int attempts) {
    if (paused_)
        return;
    // A transaction is counted only when one of its requests went out and its slave address lies
    // in the kept range.
    if (const int address = RequestAddress();
        requestInTransaction_ && address >= kFirstAddress && address <= kLastAddress) {
        const std::lock_guard lock(statisticsMutex_);
        ++Record(address).counts.transactions;
    }
    requestInTransaction_ = false;
    Add(TrafficDirection::kEnd, {}, DecodeEnd(result, attempts));
}

// For example, a 90 ms reply against a 100 ms limit reaches 0.75 of it. That gives 1.5 x 90 - 100
// = 35 ms more, rounded up to 4 steps, so the result is additionalMs + 40, capped at
// kMaxAdditionalTimeoutMs. A reply that needs no more time still gets one step.
int SuggestedAdditionalTimeoutMs(double responseMs, int limitMs, unsigned additionalMs) {
    if (limitMs <= 0 || responseMs < kCloseToTimeout * limitMs)
        return 0;
    const double more = kSuggestedShare * responseMs - limitMs;
    const int steps = static_cast<int>(std::ceil(std::max(more, 1.0) / kSuggestionStepMs));
    return std::min(static_cast<int>(additionalMs) + steps * kSuggestionStepMs,
                    static_cast<int>(kMaxAdditionalTimeoutMs));
}

// For example, 12345 microseconds gives "12.3".
std::string ResponseMsText(std::int64_t micros) {
    if (micros < 0)
        return LoadString(kNoTimeText);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(micros) / 1000.0);
    return text;
}

std::vector<std::string> AddressTrafficTable(const std::vector<AddressTraffic>& rows) {
    if (rows.empty())
        return {};
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> header;
    // The header texts are consecutive string ids starting at kTrafficStatsFirstColumn.
    for (int column = 0; column < str::kTrafficStatsColumnCount; ++column)
        header.push_back(LoadString(str::kTrafficStatsFirstColumn + column));
    cells.push_back(header);
    for (const AddressTraffic& row : rows) {
        cells.push_back({std::to_string(row.address), std::to_string(row.transactions),
                         std::to_string(row.answers), std::to_string(row.timeouts),
                         std::to_string(row.checksumErrors), std::to_string(row.exceptionReplies),
                         std::to_string(row.otherErrors), ResponseMsText(row.minMicros),
                         ResponseMsText(row.medianMicros), ResponseMsText(row.p95Micros),
                         ResponseMsText(row.maxMicros),
                         row.suggestedAdditionalMs > 0 ? std::to_string(row.suggestedAdditionalMs)
                                                       : std::string()});
    }
    // Each column is as wide as its widest cell, header included.
    std::vector<std::size_t> widths(str::kTrafficStatsColumnCount, 0);
    for (const auto& line : cells) {
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    std::vector<std::string> lines;
    for (const auto& line : cells) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Numbers to the right of their column; the last column may stay empty.
            if (i > 0)
                text += "  ";
            // Padding goes on the left, so each cell ends at its column's right edge.
            text += std::string(widths[i] - line[i].size(), ' ') + line[i];
        }
        // An empty last cell still gets its separator and padding, which leaves trailing spaces;
        // they are trimmed here.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        lines.push_back(std::move(text));
    }
    return lines;
}

// Allocates every address from 0 to kLastAddress on first use, so an address indexes the vector
// directly. The caller holds statisticsMutex_ and passes an address in range. Setting
// counts.address marks the record as used for Addresses.
TrafficCapture::AddressRecord& TrafficCapture::Record(int address) {
    if (addresses_.empty())
        addresses_.resize(kLastAddress + 1);
    AddressRecord& record = addresses_[static_cast<std::size_t>(address)];
    record.counts.address = address;
    return record;
}

int TrafficCapture::RequestAddress() const {
    // The slave address leads an RTU frame; behind a gateway it is the unit id after the header.
    const std::size_t at = framing_ == Framing::kMbap ? kMbapLengthFieldEnd : 0;
    // A request too short to reach the address gives -1.
    return lastRequest_.size() > at ? lastRequest_[at] : -1;
}

// Counts how the attempt ended and, when a reply came whole, stores its response time.
void TrafficCapture::AttemptEnded(const AttemptEnd& end) {
    const int address = RequestAddress();
    if (paused_ || !requestInTransaction_ || address < kFirstAddress || address > kLastAddress)
        return;
    const std::lock_guard lock(statisticsMutex_);
    AddressRecord& record = Record(address);
    AddressTraffic& counts = record.counts;
    // A response time is taken only when the attempt succeeded and FrameReceived marked a reply
    // end after the request.
    const bool whole = end.result == kModbusOk && replyEndMicros_ >= 0;
    if (end.result == kModbusOk)
        ++(end.exceptionReply ? counts.exceptionReplies : counts.answers);
    else if (end.result == kNoResponse)
        ++counts.timeouts;
    else if (end.result == kChecksumError)
        ++counts.checksumErrors;
    else if (end.result == kReceiveError)
        ++counts.otherErrors;
    if (whole) {
        // Clamped at 0 in case the clock reads the reply end before the request end.
        const std::int64_t micros = std::max<std::int64_t>(replyEndMicros_ - requestEndMicros_, 0);
        // Samples fill up to kResponseSamples; after that, nextSample overwrites the oldest in
        // turn.
        if (record.samples.size() < kResponseSamples)
            record.samples.push_back(micros);
        else
            record.samples[record.nextSample] = micros;
        record.nextSample = (record.nextSample + 1) % kResponseSamples;
        counts.minMicros = counts.minMicros < 0 ? micros : std::min(counts.minMicros, micros);
        counts.maxMicros = std::max(counts.maxMicros, micros);
        const double ms = static_cast<double>(micros) / 1000.0;
        // closestRatio only rises, so the suggestion is recomputed only for a reply closer to its
        // limit than any before it; a later, faster reply keeps the earlier suggestion.
        if (end.replyLimitMs > 0 && ms / end.replyLimitMs > record.closestRatio) {
            record.closestRatio = ms / end.replyLimitMs;
            counts.suggestedAdditionalMs =
                SuggestedAdditionalTimeoutMs(ms, end.replyLimitMs, end.additionalTimeoutMs);
        }
    }
    // Cleared so that a later attempt without its own reply takes no time from this one.
    replyEndMicros_ = -1;
}

std::vector<AddressTraffic> TrafficCapture::Addresses() const {
    const std::lock_guard lock(statisticsMutex_);
    std::vector<AddressTraffic> rows;
    for (const AddressRecord& record : addresses_) {
        // Records never passed to Record keep address 0 and are left out.
        if (record.counts.address == 0)
            continue;
        AddressTraffic row = record.counts;
        if (!record.samples.empty()) {
            std::vector<std::int64_t> sorted = record.samples;
            std::sort(sorted.begin(), sorted.end());
            // Nearest rank: the smallest time at least that share of the replies took.
            const auto rank = [&](double share) {
                const auto n = static_cast<double>(sorted.size());
                const auto index = static_cast<std::size_t>(std::ceil(share * n));
                return sorted[std::max<std::size_t>(index, 1) - 1];
            };
            row.medianMicros = rank(0.5);
            row.p95Micros = rank(0.95);
        }
        rows.push_back(row);
    }
    return rows;
}

bool SaveTrafficLines(const std::string& path, const std::vector<std::string>& lines) {
    // Binary mode writes '\n' unchanged, and trunc replaces an existing file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (const auto& line : lines)
        out << line << '\n';
    // Flushing first lets the stream state report a failed write, not only a failed open.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace pondix
