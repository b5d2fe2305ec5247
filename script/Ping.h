#pragma once

// ICMP echo for scripts: through an unprivileged datagram socket where the system allows it
// (net.ipv4.ping_group_range), else a raw socket (root or CAP_NET_RAW), else the system's
// ping command.

#include "LibraryHandlers.h"

#include <QString>

#include <functional>
#include <vector>

namespace script
{

struct LibraryContext;

struct PingReply {
    enum Status { Reply, Timeout, Error };
    Status status = Error;
    double roundTripMs = 0; // for a timeout: the time waited
    QString error;
    bool unavailable = false; // the method asked for is not open to this process
};

enum class PingMethod { Automatic, Datagram, Raw, Command };

// One echo request to host (a name or an IPv4/IPv6 address), waiting up to timeoutMs.
// With a method other than Automatic only that one is tried; one that the system does not
// allow answers Error.
PingReply pingOnce(const QString &host, int timeoutMs, PingMethod method = PingMethod::Automatic);

// PingEx's rules over `times` requests made by `echo`: true when every request had a reply;
// avgMs the mean round trip of all requests. A request that fails with an error stops the
// run (false, avgMs unchanged); with times < 1 nothing is sent (true, avgMs unchanged).
// `afterEach` runs after every request.
bool pingSeries(int times, const std::function<PingReply()> &echo, double &avgMs,
                const std::function<void()> &afterEach = {});

// Ping and PingEx.
std::vector<FunctionHandler> pingHandlers(const LibraryContext &context);

} // namespace script
