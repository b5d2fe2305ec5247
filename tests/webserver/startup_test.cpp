// The program itself, started the way another program would start it.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace
{

namespace fs = std::filesystem;

// Occupies a loopback-and-everything port, or just finds a free one.
class Port
{
public:
    // Binding a zeroed address means any interface and a port the kernel picks; getsockname then
    // reads that port back. Without keepListening the socket is closed at once, leaving a port
    // number that was free a moment earlier.
    explicit Port(bool keepListening)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        socklen_t length = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &length);
        number_ = ntohs(addr.sin_port);
        if (!keepListening) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Port()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int number() const { return number_; }

private:
    int fd_ = -1;
    int number_ = 0;
};

class StartupTest : public ::testing::Test
{
protected:
    StartupTest()
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("pellory-start-" + std::to_string(random()));
        // A space in the path: a program started through a shell would not be found.
        fs::create_directories(root / "report dir");
        reporter = root / "report dir" / "reporter";
        // The reporter writes its argument count and then each argument on its own line to a
        // temporary file. Only then does it rename that file to .out, so a reader never sees half
        // of it.
        std::ofstream(reporter) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\n"
                                   "mv \"$0.tmp\" \"$0.out\"\n";
        // owner_all adds the execute bit the script needs.
        fs::permissions(reporter, fs::perms::owner_all);
    }
    ~StartupTest() override
    {
        // A program still running is ended and reaped here, so a failed test leaves no server
        // behind.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(root);
    }

    // `environment` null: this process's own. `output` non-empty: standard output goes there.
    void start(std::vector<std::string> parameters, char **environment = nullptr,
               const std::string &output = {})
    {
        // parameters is a by-value copy whose buffers stay alive until posix_spawn has run, so
        // argv can point into them.
        std::vector<char *> argv{const_cast<char *>(PELLORY_PROGRAM)};
        for (auto &p : parameters)
            argv.push_back(p.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The program starts in root, so relative paths such as www resolve inside the scratch
        // tree.
        posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&pid, PELLORY_PROGRAM, &actions, nullptr, argv.data(),
                              environment ? environment : environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Waits until the file holds `count` lines (or ten seconds have passed).
    static std::string linesOf(const fs::path &file, int count)
    {
        std::string text;
        // Polls every 20 ms for up to ten seconds and returns whatever text is there, even if
        // fewer lines arrived.
        for (int waited = 0; waited < 10000; waited += 20) {
            std::ifstream in(file);
            std::stringstream all;
            all << in.rdbuf();
            text = all.str();
            if (std::count(text.begin(), text.end(), '\n') >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

    // The reporter's arguments, one per line after their count; empty when it never ran.
    std::string reported(int timeoutMs = 10000)
    {
        fs::path out = reporter.string() + ".out";
        // The reporter's rename makes .out appear in one step, so its existence means its content
        // is whole.
        for (int waited = 0; waited < timeoutMs && !fs::exists(out); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool exitsWithin(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            // WNOHANG checks without blocking. On exit the wait status is kept in status and pid
            // is cleared, so the destructor does not signal a reaped process.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // This process's environment without a display.
    static std::vector<std::string> withoutDisplay()
    {
        std::vector<std::string> kept;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            // rfind at position 0 is a prefix test, so only entries for exactly these variable
            // names are dropped.
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                kept.push_back(entry);
        }
        return kept;
    }

    // The pointers aim into entries, which must outlive them and stay unchanged. The list ends
    // with the null that posix_spawn needs.
    static std::vector<char *> pointersTo(std::vector<std::string> &entries)
    {
        std::vector<char *> pointers;
        for (std::string &entry : entries)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    fs::path root;
    fs::path reporter;
    pid_t pid = -1;
    int status = -1; // as waitpid gave it when the program ended
};

} // namespace

TEST_F(StartupTest, PortInUseReportsZeroWithoutAMessageBox)
{
    // A run with two parameters and a run with an extra third one must both report failure. The
    // .out file is removed first, so reported() cannot return the previous run's text.
    for (int count : {2, 3}) {
        Port busy(true);
        fs::remove(reporter.string() + ".out");
        std::vector<std::string> parameters{std::to_string(busy.number()), reporter.string()};
        if (count == 3)
            parameters.push_back("extra");
        start(parameters);
        // A message box would wait for a click for ever.
        EXPECT_TRUE(exitsWithin(10000)) << count << " parameters";
        // The reporter got one argument, the text 0.
        EXPECT_EQ(reported(), "1\n0\n") << count << " parameters";
    }
}

TEST_F(StartupTest, SuccessfulStartReportsThePortTextAsTyped)
{
    Port free(false);
    // A leading plus sign still names the same port, yet the reporter must receive the text
    // exactly as typed, plus sign included.
    std::string typed = "+" + std::to_string(free.number());
    start({typed, reporter.string()});
    EXPECT_EQ(reported(), "1\n" + typed + "\n");
    // The program is still running after 200 ms, which shows the server stayed up.
    EXPECT_FALSE(exitsWithin(200));
    // Really listening on that port.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(free.number()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
}

// A server on a machine without a display runs without its window and tray icon and writes
// its log, requests included, to standard output. A display that cannot be reached counts
// as none.
TEST_F(StartupTest, WithoutADisplayTheLogGoesToStandardOutput)
{
    const std::vector<std::string> kept = withoutDisplay();
    fs::create_directories(root / "www");
    std::ofstream(root / "www" / "index.html") << "hello";
    // The first round sets no display variable at all; the second names a display the test expects
    // cannot be reached.
    for (const char *display : {"", "DISPLAY=:4097"}) {
        std::vector<std::string> entries = kept;
        if (*display)
            entries.push_back(display);
        std::vector<char *> environment = pointersTo(entries);

        Port free(false);
        const fs::path out = root / "stdout.txt";
        start({std::to_string(free.number())}, environment.data(), out.string());
        // The first line written is the listening message, and it is awaited before connecting.
        const std::string started = linesOf(out, 1);
        EXPECT_NE(started.find(" : Server is listening on port " + std::to_string(free.number())),
                  std::string::npos)
            << display << ": " << started;

        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(free.number()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << display;
        const std::string request = "GET /index.html HTTP/1.0\r\n\r\n";
        ASSERT_EQ(::write(fd, request.data(), request.size()), ssize_t(request.size()));
        char buffer[256];
        // HTTP/1.0 makes the server close after answering, so reading to the end waits for the
        // whole answer before the log is checked.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
        // The second line is the logged request.
        const std::string logged = linesOf(out, 2);
        EXPECT_NE(logged.find("127.0.0.1 - index.html"), std::string::npos)
            << display << ": " << logged;
        EXPECT_FALSE(exitsWithin(0)) << display;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        // Cleared so that the next round and the destructor do not signal a process already
        // reaped.
        pid = -1;
    }
}

// Asking for the usage or the version starts no server: the answer goes to standard output
// and the program ends at once with status 0.
TEST_F(StartupTest, HelpAndVersionAnswerAndEnd)
{
    struct Case {
        const char *option;
        const char *starts;
    };
    // Both usage options must start with the same usage line; the version case fixes only the
    // prefix.
    const Case cases[] = {
        {"--help", "Usage: pellory [PORT [PROGRAM]]\n"},
        {"-h", "Usage: pellory [PORT [PROGRAM]]\n"},
        {"--version", "pellory "},
    };
    std::vector<std::string> entries = withoutDisplay();
    std::vector<char *> environment = pointersTo(entries);
    for (const Case &c : cases) {
        const fs::path out = root / "stdout.txt";
        start({c.option}, environment.data(), out.string());
        ASSERT_TRUE(exitsWithin(10000)) << c.option;
        // Both a normal exit and status 0 are required; a process ended by a signal fails
        // WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.option;
        const std::string text = linesOf(out, 1);
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.option << ": " << text;
        // The absence of the listening message shows that no server was started.
        EXPECT_EQ(text.find("listening"), std::string::npos) << c.option << ": " << text;
    }
}
