#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pellory::test
{

// A blocking loopback client that speaks raw bytes, so that tests control exactly what
// goes over the wire and see exactly what comes back.
class HttpClient
{
public:
    explicit HttpClient(int port);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server has closed; a refused write is not a test failure by itself.
    bool send(std::string_view bytes);

    struct Response {
        bool complete = false;
        std::string head; // status line and header lines, up to and including the empty line
        std::map<std::string, std::string> fields;
        std::string body;
    };
    // One answer, its body read by Content-Length.
    Response readResponse(int timeoutMs = 5000);

    // True when the server closes the connection within the time, having sent nothing.
    bool closedWithoutAnswer(int timeoutMs = 5000);
    // True when nothing arrives for the whole time and the connection stays open.
    bool staysSilent(int timeoutMs = 200);

    // Everything read ahead that no call consumed yet.
    const std::string &unread() const { return buffer_; }

private:
    enum class Read { Data, Closed, Timeout };
    Read readMore(int timeoutMs);

    int fd_ = -1;
    std::string buffer_;
};

} // namespace pellory::test
