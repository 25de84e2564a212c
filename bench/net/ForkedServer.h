#pragma once
// A loopback server forked before the benchmark library or the client starts a thread: each
// connection is served by `serveOne` on a thread of its own in the child. Used by the benches
// that measure their own process's memory, so the server's memory is never theirs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace bench_net {

struct ForkedServer {
    int port = 0;
    pid_t pid = -1;
};

// Reads a request up to the end of its head (64 KiB at most); false, with the connection
// closed, when it ends before.
inline bool readRequestHead(int fd, std::string& head) {
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        head.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

inline bool startForkedServer(void (*serveOne)(int fd), int backlog, ForkedServer& server) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, backlog) != 0) {
        ::close(listener);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    server.port = ntohs(addr.sin_port);
    server.pid = ::fork();
    if (server.pid < 0) {
        ::close(listener);
        return false;
    }
    if (server.pid == 0) {
        for (;;) {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0) std::thread(serveOne, fd).detach();
        }
    }
    ::close(listener);
    return true;
}

}  // namespace bench_net
