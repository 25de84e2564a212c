#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace net {
namespace {

// connect() on a UDP socket only picks a route: no packet leaves the machine.
bool reachRouteExists(const sockaddr* address, socklen_t length) {
    int fd = ::socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, address, length) == 0;
    ::close(fd);
    return ok;
}

bool reachIsNumeric(const std::string& host) {
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    in6_addr any{};
    return inet_pton(AF_INET, bare.c_str(), &any) == 1 || inet_pton(AF_INET6, bare.c_str(), &any) == 1;
}

bool reachRouteTo(const std::string& host) {
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(80);
    if (inet_pton(AF_INET, bare.c_str(), &v4.sin_addr) == 1)
        return reachRouteExists(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(80);
    if (inet_pton(AF_INET6, bare.c_str(), &v6.sin6_addr) == 1)
        return reachRouteExists(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    return false;
}

}  // namespace

Reachability& Reachability::shared() {
    static Reachability* reachability = new Reachability();
    return *reachability;
}

void Reachability::setHost(std::string host) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

void Reachability::setOverride(std::optional<bool> reachable) {
    std::lock_guard lock(mutex_);
    override_ = reachable;
}

bool Reachability::isInternetReachable() const {
    std::string host;
    {
        std::lock_guard lock(mutex_);
        if (override_) return *override_;
        host = host_;
    }
    // A numeric service address (the local sample service on loopback, say) is checked
    // itself; a name is not resolved here (that may block), so the check becomes "is there
    // a route out at all", over IPv4 or IPv6.
    if (host == "localhost") return true;
    if (reachIsNumeric(host)) return reachRouteTo(host);
    // Documentation addresses: any route out reaches them, and nothing is ever sent.
    return reachRouteTo("192.0.2.1") || reachRouteTo("2001:db8::1");
}

}  // namespace net
