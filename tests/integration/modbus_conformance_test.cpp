// The master through the real serial layer over pseudo-terminals, against two slaves: the
// program's simulator and libmodbus's RTU slave. The same steps run against both, and libmodbus's
// master runs against the simulator, so that a framing fault shared by our master and our
// simulator has an independent implementation on the other side in every direction. The same
// steps run over the line through a serial device server (tcp://), against the simulator serving
// a TCP port and against libmodbus's slave behind a TCP relay, and behind a Modbus TCP gateway
// (mbtcp://), against the simulator serving as one and against the Modbus TCP servers of
// libmodbus and pymodbus, each run as a program of its own.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/traffic_capture.h"
#include "fixed_port_lister.h"
#include "loopback_ports.h"
#include "memory_settings.h"
#include "platform/qt_port_line.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/instrument.h"
#include "sim/pty_host.h"
#include "sim/tcp_host.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace pondix {
namespace {

using Registers = std::vector<std::uint16_t>;

constexpr int kSlave = 17;
// Registers 40001 to 40000 + kRegisterCount and coils 1 to kCoilCount exist on both slaves.
constexpr int kRegisterCount = 200;
constexpr int kCoilCount = 200;
// Outside what either slave holds: refused with exception 02.
constexpr int kMissingRegister = 45001;
constexpr int kMissingCoil = 1000;

// What a master opens to reach a simulator host.
std::string LineName(const sim::PtyHost& host) {
    return host.DevicePath();
}
std::string LineName(const sim::TcpHost& host) {
    return host.PortName();
}

// ---- The simulator's side: an instrument with a plain register bank and command coils, served
// on a pseudo-terminal or on a loopback TCP port.
template <class Host> class SimulatorSlave {
public:
    static constexpr bool kKnowsFunction23 = false;

    SimulatorSlave() : instrument_(std::make_shared<sim::Instrument>()) {
        instrument_->DefineArea(40001, kRegisterCount, true);
        for (int coil = 1; coil <= kCoilCount; ++coil)
            instrument_->DefineCommand(coil);
        bus_.Add(kSlave, instrument_);
        std::string error;
        started_ = host_.Start(error);
        EXPECT_TRUE(started_) << error;
    }
    bool Ok() const { return started_; }
    std::string Device() const { return LineName(host_); }
    void Set(int reg, const Registers& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            instrument_->SetRegister(reg + static_cast<int>(i), values[i]);
    }
    std::uint16_t Get(int reg) const { return instrument_->Register(reg); }
    // The state the coil was last forced to; false before any.
    bool Coil(int coil) const {
        bool on = false;
        for (const auto& write : instrument_->CoilWrites()) {
            if (write.coil == coil && write.accepted)
                on = write.on;
        }
        return on;
    }

private:
    sim::Bus bus_;
    std::shared_ptr<sim::Instrument> instrument_;
    Host host_{bus_, {}};
    bool started_ = false;
};

// The simulator's TCP host serving as a Modbus TCP gateway serves its line.
class SimulatorGatewayHost : public sim::TcpHost {
public:
    SimulatorGatewayHost(sim::Bus& bus, Options options) : TcpHost(bus, Gateway(options)) {}

private:
    static Options Gateway(Options options) {
        options.modbusTcp = true;
        return options;
    }
};

// ---- libmodbus's side: its RTU slave serves the master end of a pseudo-terminal pair from a
// thread of its own; the program opens the slave end like any serial port.
class LibmodbusSlave {
public:
    static constexpr bool kKnowsFunction23 = true;

    LibmodbusSlave() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        device_ = ::ptsname(master_);
        // Held open for the life of the pair, raw, so that the line neither echoes nor hangs up
        // while the program closes and reopens its end.
        held_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (held_ < 0 || ::tcgetattr(held_, &tio) != 0)
            return;
        ::cfmakeraw(&tio);
        ::tcsetattr(held_, TCSANOW, &tio);
        if (::pipe2(wake_, O_CLOEXEC) != 0)
            return;

        ctx_ = modbus_new_rtu(device_.c_str(), 19200, 'E', 8, 2);
        mapping_ = modbus_mapping_new(kCoilCount, 0, kRegisterCount, 0);
        if (ctx_ == nullptr || mapping_ == nullptr)
            return;
        modbus_set_slave(ctx_, kSlave);
        modbus_set_socket(ctx_, master_);
        server_ = std::thread(&LibmodbusSlave::Serve, this);
    }
    ~LibmodbusSlave() {
        if (server_.joinable()) {
            const char stop = 's';
            (void)!::write(wake_[1], &stop, 1);
            server_.join();
        }
        if (mapping_ != nullptr)
            modbus_mapping_free(mapping_);
        if (ctx_ != nullptr)
            modbus_free(ctx_); // the descriptor is ours, not libmodbus's: no modbus_close
        for (const int fd : {wake_[0], wake_[1], held_, master_}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    bool Ok() const { return server_.joinable(); }
    std::string Device() const { return device_; }
    void Set(int reg, const Registers& values) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < values.size(); ++i)
            mapping_->tab_registers[reg - 40001 + static_cast<int>(i)] = values[i];
    }
    std::uint16_t Get(int reg) const {
        std::lock_guard lock(mutex_);
        return mapping_->tab_registers[reg - 40001];
    }
    bool Coil(int coil) const {
        std::lock_guard lock(mutex_);
        return mapping_->tab_bits[coil - 1] != 0;
    }

private:
    void Serve() {
        std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
        for (;;) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if ((fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            const int length = modbus_receive(ctx_, request);
            if (length > 0) {
                std::lock_guard lock(mutex_);
                modbus_reply(ctx_, request, length, mapping_);
            }
        }
    }

    int master_ = -1;
    int held_ = -1;
    int wake_[2] = {-1, -1};
    std::string device_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    mutable std::mutex mutex_;
    std::thread server_;
};

// ---- libmodbus's slave on its pseudo-terminal behind a relay that serves the device on a
// loopback TCP port, as a serial device server serves its line.
class LibmodbusSlaveBehindRelay : public LibmodbusSlave {
public:
    bool Ok() const { return LibmodbusSlave::Ok() && relay_.Ok(); }
    std::string Device() const { return relay_.PortName(); }

private:
    test::TcpRelay relay_{LibmodbusSlave::Device()};
};

// ---- A Modbus TCP server that nobody here wrote, run as a program of its own, that prints its
// port as its first line. The test looks at its registers and coils through libmodbus's Modbus
// TCP master, on a connection of its own.
class ExternalTcpServer {
public:
    static constexpr bool kKnowsFunction23 = true;

    explicit ExternalTcpServer(const std::vector<std::string>& command) {
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        for (const auto& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        if (spawned != 0) {
            pid_ = 0;
            failure_ = command[0] + " cannot be started";
        } else {
            port_ = ReadPort(out[0]);
            if (port_ == 0)
                failure_ = command[0] + " gave no port: " + ReadAll(err[0]);
        }
        ::close(out[0]);
        ::close(err[0]);
        if (port_ == 0)
            return;
        inspector_ = modbus_new_tcp("127.0.0.1", port_);
        if (inspector_ == nullptr || modbus_set_slave(inspector_, kSlave) != 0 ||
            modbus_connect(inspector_) != 0)
            failure_ = std::string("libmodbus cannot connect: ") + modbus_strerror(errno);
    }
    ~ExternalTcpServer() {
        if (inspector_ != nullptr) {
            modbus_close(inspector_);
            modbus_free(inspector_);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ExternalTcpServer(const ExternalTcpServer&) = delete;
    ExternalTcpServer& operator=(const ExternalTcpServer&) = delete;

    bool Ok() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    std::string Device() const { return "mbtcp://127.0.0.1:" + std::to_string(port_); }
    void Set(int reg, const Registers& values) {
        EXPECT_EQ(modbus_write_registers(inspector_, reg - 40001, static_cast<int>(values.size()),
                                         values.data()),
                  static_cast<int>(values.size()))
            << modbus_strerror(errno);
    }
    std::uint16_t Get(int reg) const {
        std::uint16_t value = 0;
        EXPECT_EQ(modbus_read_registers(inspector_, reg - 40001, 1, &value), 1)
            << modbus_strerror(errno);
        return value;
    }
    bool Coil(int coil) const {
        std::uint8_t on = 0;
        EXPECT_EQ(modbus_read_bits(inspector_, coil - 1, 1, &on), 1) << modbus_strerror(errno);
        return on != 0;
    }

private:
    // The number on the first line, waited for at most 20 seconds; 0 when none came.
    static int ReadPort(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 200) <= 0)
                continue;
            char c = 0;
            if (::read(fd, &c, 1) != 1)
                break;
            line += c;
        }
        return std::atoi(line.c_str());
    }
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[512];
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, 1000) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    pid_t pid_ = 0;
    int port_ = 0;
    std::string failure_;
    modbus_t* inspector_ = nullptr;
};

class LibmodbusTcpServer : public ExternalTcpServer {
public:
    LibmodbusTcpServer()
        : ExternalTcpServer({PONDIX_LIBMODBUS_TCP_SERVER, std::to_string(kRegisterCount),
                             std::to_string(kCoilCount)}) {}
};

// Debian's pymodbus lives with Debian's Python 3, which is run by its path: a Python of another
// installation first on the PATH would not find it.
constexpr const char* kDebianPython = "/usr/bin/python3";

class PymodbusTcpServer : public ExternalTcpServer {
public:
    PymodbusTcpServer()
        : ExternalTcpServer({kDebianPython, PONDIX_PYMODBUS_TCP_SERVER, std::to_string(kSlave),
                             std::to_string(kRegisterCount), std::to_string(kCoilCount)}) {}
    // Only a Python 3 without pymodbus cannot run this peer; anything else is a failure.
    std::string SkipReason() const {
        if (::access(kDebianPython, X_OK) != 0)
            return std::string(kDebianPython) + " is not installed";
        if (!Ok() && Failure().find("ModuleNotFoundError") != std::string::npos)
            return std::string("pymodbus cannot be imported by ") + kDebianPython +
                   " (Debian's python3-pymodbus; scripts/deps installs it): " + Failure();
        return {};
    }
};

template <class Slave> std::string SkipReasonOf(const Slave& slave) {
    if constexpr (requires { slave.SkipReason(); })
        return slave.SkipReason();
    return {};
}
template <class Slave> std::string FailureOf(const Slave& slave) {
    if constexpr (requires { slave.Failure(); })
        return slave.Failure();
    return {};
}

// ---- The program's master on the program's line, which the slave's name chooses.
template <class Slave> class MasterConformance : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = SkipReasonOf(slave); !reason.empty())
            GTEST_SKIP() << reason;
        ASSERT_TRUE(slave.Ok()) << FailureOf(slave);
        setup.SetPortName(slave.Device());
        setup.SetBaudChoice(6);   // 19200
        setup.SetParityChoice(1); // even: a pseudo-terminal ignores it, a real line must not
        ASSERT_EQ(comm.OpenPort(), 1) << (prompter.Texts().empty() ? "" : prompter.Texts()[0]);
    }
    void TearDown() override { EXPECT_TRUE(prompter.Prompts().empty()); }

    Slave slave;
    test::MemorySettings settings;
    test::FixedPortLister ports;
    QtPortLine line;
    SteadyClock clock;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
};

using Slaves =
    ::testing::Types<SimulatorSlave<sim::PtyHost>, LibmodbusSlave, SimulatorSlave<sim::TcpHost>,
                     LibmodbusSlaveBehindRelay, SimulatorSlave<SimulatorGatewayHost>,
                     LibmodbusTcpServer, PymodbusTcpServer>;
class SlaveNames {
public:
    template <class T> static std::string GetName(int) {
        if (std::is_same_v<T, SimulatorSlave<sim::PtyHost>>)
            return "Simulator";
        if (std::is_same_v<T, LibmodbusSlave>)
            return "Libmodbus";
        if (std::is_same_v<T, SimulatorSlave<sim::TcpHost>>)
            return "SimulatorOverTcp";
        if (std::is_same_v<T, LibmodbusSlaveBehindRelay>)
            return "LibmodbusOverTcp";
        if (std::is_same_v<T, SimulatorSlave<SimulatorGatewayHost>>)
            return "SimulatorAsModbusTcpGateway";
        if (std::is_same_v<T, LibmodbusTcpServer>)
            return "LibmodbusModbusTcp";
        return "PymodbusModbusTcp";
    }
};
TYPED_TEST_SUITE(MasterConformance, Slaves, SlaveNames);

TYPED_TEST(MasterConformance, ReadsRegisters) {
    Registers block(17);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint16_t>(0x8000 | i << 8 | (0xFF - i));
    this->slave.Set(40001, block);
    Registers got(18, 0xBEEF);
    ASSERT_EQ(
        this->comm.ReadRegisters(kSlave, 40001, 17, Exchange{0, 0, false, kNoOwner}, got.data()),
        kModbusOk);
    EXPECT_EQ(Registers(got.begin(), got.begin() + 17), block);
    EXPECT_EQ(got[17], 0xBEEF);

    // The largest read the master makes, ending on the last register of the bank.
    Registers many(100);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint16_t>(i * 655);
    this->slave.Set(40101, many);
    Registers all(100);
    ASSERT_EQ(
        this->comm.ReadRegisters(kSlave, 40101, 100, Exchange{0, 0, false, kNoOwner}, all.data()),
        kModbusOk);
    EXPECT_EQ(all, many);
}

TYPED_TEST(MasterConformance, WritesSingleAndMultipleRegisters) {
    ASSERT_EQ(this->comm.WriteRegister(kSlave, 40050, 0xA55A, Exchange{0, 0, false, kNoOwner}),
              kModbusOk);
    EXPECT_EQ(this->slave.Get(40050), 0xA55A);
    EXPECT_EQ(this->slave.Get(40051), 0);

    const Registers values = {0x0001, 0x8000, 0xFFFF};
    ASSERT_EQ(
        this->comm.WriteRegisters(kSlave, 40060, 3, Exchange{0, 0, false, kNoOwner}, values.data()),
        kModbusOk);
    EXPECT_EQ((Registers{this->slave.Get(40060), this->slave.Get(40061), this->slave.Get(40062)}),
              values);
    EXPECT_EQ(this->slave.Get(40063), 0);

    Registers hundred(100);
    for (std::size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = static_cast<std::uint16_t>(0xF000 + i);
    ASSERT_EQ(this->comm.WriteRegisters(kSlave, 40101, 100, Exchange{0, 0, false, kNoOwner},
                                        hundred.data()),
              kModbusOk);
    EXPECT_EQ(this->slave.Get(40101), 0xF000);
    EXPECT_EQ(this->slave.Get(40200), 0xF000 + 99);
}

TYPED_TEST(MasterConformance, FloatsInBothWordOrders) {
    // 1.5 = 0x3FC00000 and -2.0 = 0xC0000000, laid into the registers by hand.
    this->slave.Set(40070, {0x3FC0, 0x0000, 0xC000, 0x0000});
    this->slave.Set(40080, {0x0000, 0x3FC0, 0x0000, 0xC000});
    float got[2] = {};
    ASSERT_EQ(this->comm.ReadFloats(kSlave, 40070, 2, Exchange{0, 0, false, kNoOwner}, got),
              kModbusOk);
    EXPECT_EQ(got[0], 1.5F);
    EXPECT_EQ(got[1], -2.0F);
    ASSERT_EQ(this->comm.ReadModiconFloats(kSlave, 40080, 2, Exchange{0, 0, false, kNoOwner}, got),
              kModbusOk);
    EXPECT_EQ(got[0], 1.5F);
    EXPECT_EQ(got[1], -2.0F);

    const float sent[] = {1.0F, -2.5F}; // 0x3F800000, 0xC0200000
    ASSERT_EQ(this->comm.WriteFloats(kSlave, 40090, 2, Exchange{0, 0, false, kNoOwner}, sent),
              kModbusOk);
    EXPECT_EQ((Registers{this->slave.Get(40090), this->slave.Get(40091), this->slave.Get(40092),
                         this->slave.Get(40093)}),
              (Registers{0x3F80, 0x0000, 0xC020, 0x0000}));
    ASSERT_EQ(
        this->comm.WriteModiconFloats(kSlave, 40094, 2, Exchange{0, 0, false, kNoOwner}, sent),
        kModbusOk);
    EXPECT_EQ((Registers{this->slave.Get(40094), this->slave.Get(40095), this->slave.Get(40096),
                         this->slave.Get(40097)}),
              (Registers{0x0000, 0x3F80, 0x0000, 0xC020}));
}

TYPED_TEST(MasterConformance, ForcesCoilsOnAndOff) {
    for (const int coil : {1, 100, kCoilCount}) {
        SCOPED_TRACE(coil);
        ASSERT_EQ(this->comm.WriteCoil(kSlave, coil, true, Exchange{0, 0, false, kNoOwner}),
                  kModbusOk);
        EXPECT_TRUE(this->slave.Coil(coil));
        ASSERT_EQ(this->comm.WriteCoil(kSlave, coil, false, Exchange{0, 0, false, kNoOwner}),
                  kModbusOk);
        EXPECT_FALSE(this->slave.Coil(coil));
    }
}

TYPED_TEST(MasterConformance, ExceptionRepliesBecomeTheirCodesAndTheLineGoesOn) {
    Registers values(2, 0xBEEF);
    EXPECT_EQ(this->comm.ReadRegisters(kSlave, kMissingRegister, 2, Exchange{3, 0, true, kNoOwner},
                                       values.data()),
              kExceptionIllegalDataAddress);
    EXPECT_EQ(values, Registers(2, 0xBEEF));
    // A read that runs off the end of the bank.
    EXPECT_EQ(this->comm.ReadRegisters(kSlave, 40000 + kRegisterCount, 2,
                                       Exchange{3, 0, true, kNoOwner}, values.data()),
              kExceptionIllegalDataAddress);
    EXPECT_EQ(this->comm.WriteRegister(kSlave, kMissingRegister, 1, Exchange{3, 0, true, kNoOwner}),
              kExceptionIllegalDataAddress);
    EXPECT_EQ(this->comm.WriteRegisters(kSlave, kMissingRegister, 2, Exchange{3, 0, true, kNoOwner},
                                        values.data()),
              kExceptionIllegalDataAddress);
    EXPECT_EQ(this->comm.WriteCoil(kSlave, kMissingCoil, true, Exchange{3, 0, true, kNoOwner}),
              kExceptionIllegalDataAddress);

    // Function 23 has the reply layout of function 3 to the master; a slave that does not know
    // it says so with exception 01.
    this->slave.Set(40010, {0x1234, 0x5678});
    const std::uint8_t request[] = {kSlave, 23,   0x00, 0x09, 0x00, 0x02, // read 40010, 2 registers
                                    0x00,   0x13, 0x00, 0x01, 0x02, 0xCA, 0xFE}; // write 40020
    std::uint8_t reply[16] = {};
    const ModbusResult result =
        this->comm.Transact(request, sizeof request, Exchange{0, 0, false, kNoOwner}, reply);
    if (TypeParam::kKnowsFunction23) {
        ASSERT_EQ(result, kModbusOk);
        EXPECT_EQ(reply[2], 4);
        EXPECT_EQ(reply[3] << 8 | reply[4], 0x1234);
        EXPECT_EQ(reply[5] << 8 | reply[6], 0x5678);
        EXPECT_EQ(this->slave.Get(40020), 0xCAFE);
    } else {
        EXPECT_EQ(result, kExceptionIllegalFunction);
    }

    // Nothing of the refused exchanges is left on the line.
    ASSERT_EQ(
        this->comm.ReadRegisters(kSlave, 40010, 2, Exchange{0, 0, false, kNoOwner}, values.data()),
        kModbusOk);
    EXPECT_EQ(values, (Registers{0x1234, 0x5678}));
}

// ---- A slave that is not there behind a gateway: the simulator answers for an address with no
// instrument with the gateway's exception 0B, which the master takes as that slave's silence and
// the traffic names; pymodbus stays silent for a unit it does not serve.
template <class Gateway> class GatewayConformance : public MasterConformance<Gateway> {};
using Gateways = ::testing::Types<SimulatorSlave<SimulatorGatewayHost>, PymodbusTcpServer>;
TYPED_TEST_SUITE(GatewayConformance, Gateways, SlaveNames);

TYPED_TEST(GatewayConformance, SlaveThatIsNotThereIsNoResponseWithTheGatewaysText) {
    TrafficCapture capture(this->clock);
    this->comm.SetTrafficListener(&capture);
    std::uint16_t value = 0xBEEF;
    EXPECT_EQ(
        this->comm.ReadRegisters(kSlave + 1, 40001, 1, Exchange{1, 0, false, kNoOwner}, &value),
        kNoResponse);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(this->comm.WriteCoil(kSlave + 1, 1, true, Exchange{0, 0, false, kNoOwner}),
              kNoResponse);
    // The slave that is there is answered on the same connection.
    this->slave.Set(40001, {0x0102});
    EXPECT_EQ(this->comm.ReadRegisters(kSlave, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value),
              kModbusOk);
    EXPECT_EQ(value, 0x0102);
    this->comm.SetTrafficListener(nullptr);

    const std::vector<std::string> lines = capture.Ring().Lines();
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& text) {
        return text.find("code 0B: target device failed to respond") != std::string::npos;
    });
    // The simulator answers for the address as a gateway does (two attempts of the read, the
    // coil); pymodbus drops a request for a unit it does not serve, which is silence all the same.
    const bool answersForTheUnit = !std::is_same_v<TypeParam, PymodbusTcpServer>;
    EXPECT_EQ(said, answersForTheUnit ? 3 : 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& text) {
                                return text.find("result 4 No responce from slave") !=
                                       std::string::npos;
                            }),
              2);
}

// ---- libmodbus's master against the simulator.
class LibmodbusMaster : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(slave.Ok());
        ctx = modbus_new_rtu(slave.Device().c_str(), 19200, 'N', 8, 2);
        ASSERT_NE(ctx, nullptr);
        modbus_set_slave(ctx, kSlave);
        ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    }
    void TearDown() override {
        if (ctx != nullptr) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }

    SimulatorSlave<sim::PtyHost> slave;
    modbus_t* ctx = nullptr;
};

TEST_F(LibmodbusMaster, ReadsAndWritesTheSimulator) {
    Registers block(17);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint16_t>(0x1111 * (i % 15) + i);
    slave.Set(40001, block);
    Registers got(17);
    ASSERT_EQ(modbus_read_registers(ctx, 0, 17, got.data()), 17) << modbus_strerror(errno);
    EXPECT_EQ(got, block);
    Registers many(100);
    ASSERT_EQ(modbus_read_registers(ctx, 100, 100, many.data()), 100) << modbus_strerror(errno);

    ASSERT_EQ(modbus_write_register(ctx, 49, 0xA55A), 1) << modbus_strerror(errno);
    EXPECT_EQ(slave.Get(40050), 0xA55A);

    const Registers values = {0x3F80, 0x0000, 0xFFFF};
    ASSERT_EQ(modbus_write_registers(ctx, 59, 3, values.data()), 3) << modbus_strerror(errno);
    EXPECT_EQ((Registers{slave.Get(40060), slave.Get(40061), slave.Get(40062)}), values);

    ASSERT_EQ(modbus_write_bit(ctx, 99, 1), 1) << modbus_strerror(errno);
    EXPECT_TRUE(slave.Coil(100));
    ASSERT_EQ(modbus_write_bit(ctx, 99, 0), 1) << modbus_strerror(errno);
    EXPECT_FALSE(slave.Coil(100));
}

TEST_F(LibmodbusMaster, SimulatorRefusalsAreExceptionsToIt) {
    Registers got(2);
    EXPECT_EQ(modbus_read_registers(ctx, kMissingRegister - 40001, 2, got.data()), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_write_register(ctx, kMissingRegister - 40001, 1), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_write_bit(ctx, kMissingCoil - 1, 1), -1);
    EXPECT_EQ(errno, EMBXILADD);
    // A function the instruments do not serve.
    std::uint8_t bits[1] = {};
    EXPECT_EQ(modbus_read_bits(ctx, 0, 1, bits), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    // And the line is in step afterwards.
    slave.Set(40001, {0x0102});
    ASSERT_EQ(modbus_read_registers(ctx, 0, 1, got.data()), 1) << modbus_strerror(errno);
    EXPECT_EQ(got[0], 0x0102);
}

// ---- The simulator's side of the line goes away while the master works, and comes back.
TEST(MasterOnAVanishingLine, GivesResultCodesAndOpensAgainWhenTheDeviceIsBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sim::Bus bus;
    auto instrument = std::make_shared<sim::Instrument>();
    instrument->DefineArea(40001, 20, true);
    instrument->SetRegister(40001, 0x07D1);
    bus.Add(kSlave, instrument);
    sim::PtyHost::Options options;
    options.linkPath = (dir.path() + "/ttyPondixSim").toStdString();
    sim::PtyHost host(bus, options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    test::MemorySettings settings;
    test::FixedPortLister ports;
    QtSerialLine line;
    SteadyClock clock;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
    setup.SetPortName(options.linkPath);
    ASSERT_EQ(comm.OpenPort(), 1);

    // The device goes while requests are running: once a few have been answered. A slow machine
    // may lose an exchange to a timeout before that, so only what follows the going is strict.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::atomic<bool> gone{false};
    std::thread unplug([&] {
        while (host.RepliesSent() < 5 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        host.Vanish();
        gone = true;
    });
    std::vector<ModbusResult> results;
    std::uint16_t value = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool afterGoing = gone;
        const ModbusResult result =
            comm.ReadRegisters(kSlave, 40001, 1, Exchange{1, 0, false, kNoOwner}, &value);
        results.push_back(result);
        if (afterGoing && result != kModbusOk)
            break;
    }
    unplug.join();
    EXPECT_GE(std::count(results.begin(), results.end(), kModbusOk), 1);
    for (const ModbusResult result : results)
        EXPECT_TRUE(result >= kModbusOk && result <= kChecksumError) << result;
    const ModbusResult failed = results.back();
    EXPECT_TRUE(failed == kTransmitError || failed == kReceiveError || failed == kNoResponse ||
                failed == kNoPort)
        << failed;
    // Later calls on the dead line give codes too, every kind of operation.
    const float one = 1.0F;
    for (const ModbusResult result :
         {comm.ReadRegisters(kSlave, 40001, 1, Exchange{2, 0, false, kNoOwner}, &value),
          comm.WriteRegister(kSlave, 40002, 5, Exchange{2, 0, false, kNoOwner}),
          comm.WriteFloats(kSlave, 40003, 1, Exchange{2, 0, false, kNoOwner}, &one),
          comm.WriteCoil(kSlave, 1, true, Exchange{2, 0, false, kNoOwner})}) {
        EXPECT_TRUE(result >= kNoPort && result <= kChecksumError) << result;
    }
    EXPECT_TRUE(prompter.Prompts().empty());

    // While the device is missing, opening fails with the system's message.
    EXPECT_EQ(comm.OpenPort(), 0);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text.rfind("Can not open serial communication port.", 0), 0U)
        << prompter.Prompts()[0].text;
    prompter.Clear();

    ASSERT_TRUE(host.Reappear(error)) << error;
    ASSERT_EQ(comm.OpenPort(), 1);
    value = 0;
    ASSERT_EQ(comm.ReadRegisters(kSlave, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value),
              kModbusOk);
    EXPECT_EQ(value, 0x07D1);
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix

namespace pondix {
namespace {

// ---- A simulator that hands every request back, as an RS-485 adapter that hears itself does,
// through the real serial layer.
TEST(MasterOnAnEchoingLine, ReadsAndWritesWithTheOptionAndFailsWithoutIt) {
    sim::Bus bus;
    auto instrument = std::make_shared<sim::Instrument>();
    instrument->DefineArea(40001, 20, true);
    instrument->SetRegister(40001, 0x07D1);
    bus.Add(kSlave, instrument);
    sim::PtyHost::Options options;
    options.echo = true;
    sim::PtyHost host(bus, options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    test::MemorySettings settings;
    test::FixedPortLister ports;
    QtSerialLine line;
    SteadyClock clock;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
    setup.SetPortName(host.DevicePath());
    setup.SetAdapterEchoes(true);
    ASSERT_EQ(comm.OpenPort(), 1);

    std::uint16_t value = 0;
    EXPECT_EQ(comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(2), &value), kModbusOk);
    EXPECT_EQ(value, 0x07D1);
    EXPECT_EQ(comm.WriteRegister(kSlave, 40002, 5, Exchange::Silent(2)), kModbusOk);
    EXPECT_EQ(instrument->Register(40002), 5);
    // Register 40100 lies outside the instrument's area: the exception is seen, not the echo.
    EXPECT_EQ(comm.WriteRegister(kSlave, 40100, 5, Exchange::Silent(2)),
              kExceptionIllegalDataAddress);

    setup.SetAdapterEchoes(false);
    EXPECT_EQ(comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value), kChecksumError);
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
