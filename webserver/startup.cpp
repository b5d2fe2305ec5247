/*
 * Reads the command line and prepares the process for serving. The first parameter is the port or
 * a help or version switch, and parsePort gives 0 for any text that is not a plain decimal number.
 * initializeNetwork makes writes to closed sockets fail with an error code. The remaining
 * functions build the texts shown at start and on failure.
 */
#include "startup.h"

#include "http_date.h"

#include <charconv>
#include <csignal>

namespace pellory
{

StartupOptions::StartupOptions(std::vector<std::string> parameters)
    : parameters_(std::move(parameters))
{
    // With no parameters the port stays at 80.
    if (!parameters_.empty())
        port_ = parsePort(parameters_.front());
}

bool StartupOptions::asksForHelp() const
{
    return !parameters_.empty() && (parameters_.front() == "--help" || parameters_.front() == "-h");
}

bool StartupOptions::asksForVersion() const
{
    return !parameters_.empty() && parameters_.front() == "--version";
}

std::string usageText()
{
    return "Usage: pellory [PORT [PROGRAM]]\n"
           "\n"
           "Serves the files of the folder www/ below the current folder over HTTP on PORT\n"
           "(default 80), on every network interface of this machine.\n"
           "\n"
           "  PORT        the TCP port to listen on, a decimal number\n"
           "  PROGRAM     started with the port text once the server listens, or with 0\n"
           "              when it cannot start\n"
           "  -h, --help  show this text and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "Without a display the log goes to standard output.\n";
}

std::string versionText()
{
    return "pellory " QUORLIN_VERSION "\n";
}

int parsePort(std::string_view text)
{
    // One leading "+" is dropped because from_chars does not accept it, and a second "+" is
    // refused. "+8080" gives 8080; "80x", "++80" and "" give 0.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return 0;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Values outside int range and trailing characters both give 0.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

bool initializeNetwork()
{
    // A client that disconnects while its answer is being sent must cost an error code,
    // not the process.
    struct sigaction ignore {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // While SIGPIPE is ignored, writing to a socket whose peer has gone returns an error instead
    // of ending the process. The result is false only when sigaction fails.
    return sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

std::string serverFailureMessage(int port)
{
    return "Error: can't create the server (port " + std::to_string(port) + " in use ?)";
}

std::string listeningLine(std::time_t now, int port)
{
    return clockText(now) + " : Server is listening on port " + std::to_string(port);
}

} // namespace pellory
