#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pellory
{

// What the command line asks for: the port, and a program to be told how the start went.
class StartupOptions
{
public:
    explicit StartupOptions(std::vector<std::string> parameters);

    int port() const { return port_; }
    // The first parameter asks for the usage text (--help, -h) or the version (--version):
    // the program answers on standard output and ends without serving anything.
    bool asksForHelp() const;
    bool asksForVersion() const;
    // The first parameter exactly as typed, handed on to the reporting program.
    const std::string &portText() const { return parameters_.at(0); }
    const std::string &reportProgram() const { return parameters_.at(1); }
    // Success is reported only with exactly two parameters, failure with two or more.
    bool reportsStart() const { return parameters_.size() == 2; }
    bool reportsFailure() const { return parameters_.size() >= 2; }

private:
    std::vector<std::string> parameters_;
    int port_ = 80;
};

std::string usageText();
std::string versionText();

// Decimal text to a number; anything that is not a plain decimal number gives 0.
int parsePort(std::string_view text);

// Prepares the process for socket work; false when that is impossible.
bool initializeNetwork();

inline constexpr std::string_view NetworkFailureMessage = "Can't initialize the network !";
std::string serverFailureMessage(int port);
std::string listeningLine(std::time_t now, int port);

} // namespace pellory
