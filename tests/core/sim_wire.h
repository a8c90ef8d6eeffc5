#pragma once
// A bare Modbus master for the simulator's own tests: builds request frames, hands them to the
// bus and takes the replies apart, checking their CRC, address and function as a master must.
#include "instrument/register_formats.h"
#include "sim/bus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pondix::sim::wire {

// A bare instrument: read-only 40001-40010 (40001 = 0x07D1, 40002 = 0xABCD), writable
// 40101-40110, and command 16.
inline std::shared_ptr<Instrument> PlainInstrument() {
    auto instrument = std::make_shared<Instrument>();
    instrument->DefineArea(40001, 10, false);
    instrument->DefineArea(40101, 10, true);
    instrument->DefineCommand(16);
    instrument->SetRegister(40001, 0x07D1);
    instrument->SetRegister(40002, 0xABCD);
    return instrument;
}

struct Result {
    bool answered = false;
    int exception = 0; // the exception code of an exception reply
    std::vector<std::uint16_t> registers;
    bool Ok() const { return answered && exception == 0; }
};

inline Result Exchange(Bus& bus, Bytes request) {
    AppendCrc(request);
    const Reply reply = bus.Handle(request);
    Result result;
    const Bytes& r = reply.bytes;
    if (r.empty())
        return result;
    EXPECT_GE(r.size(), 5U);
    if (r.size() < 5)
        return result;
    Bytes body(r.begin(), r.end() - 2);
    AppendCrc(body);
    EXPECT_EQ(body, r) << "reply CRC";
    EXPECT_EQ(r[0], request[0]) << "reply address";
    result.answered = true;
    if (r[1] == (request[1] | 0x80)) {
        EXPECT_EQ(r.size(), 5U);
        result.exception = r[2];
        return result;
    }
    EXPECT_EQ(r[1], request[1]) << "reply function";
    if (r[1] == 3) {
        EXPECT_EQ(r.size(), 5U + r[2]);
        for (std::size_t i = 3; i + 1 < 3U + r[2] && i + 1 < r.size(); i += 2)
            result.registers.push_back(static_cast<std::uint16_t>(r[i] << 8 | r[i + 1]));
    } else {
        EXPECT_EQ(r.size(), 8U);
    }
    return result;
}

inline std::uint8_t Hi(int value) {
    return static_cast<std::uint8_t>(value >> 8 & 0xFF);
}
inline std::uint8_t Lo(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

inline Result Read(Bus& bus, int address, int reg, int count) {
    const int a = reg - 40001;
    return Exchange(bus,
                    {static_cast<std::uint8_t>(address), 3, Hi(a), Lo(a), Hi(count), Lo(count)});
}

inline Result Write(Bus& bus, int address, int reg, const std::vector<std::uint16_t>& values) {
    const int a = reg - 40001;
    const int n = static_cast<int>(values.size());
    Bytes request{static_cast<std::uint8_t>(address), 16, Hi(a), Lo(a), Hi(n), Lo(n),
                  static_cast<std::uint8_t>(2 * n)};
    for (const auto v : values) {
        request.push_back(Hi(v));
        request.push_back(Lo(v));
    }
    return Exchange(bus, request);
}

inline Result WriteFloat(Bus& bus, int address, int reg, float value) {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    FloatToRegisters(value, first, second, false);
    return Write(bus, address, reg, {first, second});
}

inline Result Command(Bus& bus, int address, int coil) {
    const int a = coil - 1;
    return Exchange(bus, {static_cast<std::uint8_t>(address), 5, Hi(a), Lo(a), 0xFF, 0x00});
}

// The floats of a read, high word first.
inline std::vector<float> Floats(const Result& result) {
    std::vector<float> floats;
    for (std::size_t i = 0; i + 1 < result.registers.size(); i += 2)
        floats.push_back(FloatFromRegisters(result.registers[i], result.registers[i + 1], false));
    return floats;
}

// The scaled value of a read's three registers from index (0 = the first register read).
inline ScaledResult Scaled(const Result& result, std::size_t index) {
    return ScaledValue(result.registers.at(index), result.registers.at(index + 1),
                       result.registers.at(index + 2));
}

} // namespace pondix::sim::wire
