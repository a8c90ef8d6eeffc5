#pragma once
// pondix-sim serving the demonstration line on a pseudo-terminal at a baud rate, for the benches
// that run the program or the master against it; it prints the device path first. The benches
// name the program with PONDIX_SIM_PROGRAM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class SimProgram {
public:
    // quiet: the simulator's notes on standard error are dropped.
    SimProgram(const char* program, int baud, bool quiet) {
        int out[2];
        if (::pipe(out) != 0)
            std::exit(1);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            if (quiet) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDERR_FILENO);
                ::close(null);
            }
            const std::string rate = std::to_string(baud);
            ::execl(program, program, "--demo", "--baud", rate.c_str(),
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(out[1]);
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            device_ += c;
        ::close(out[0]);
        if (device_.empty()) {
            std::fprintf(stderr, "pondix-sim did not start\n");
            std::exit(1);
        }
    }
    ~SimProgram() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;
    const std::string& Device() const { return device_; }

private:
    pid_t pid_ = -1;
    std::string device_;
};
