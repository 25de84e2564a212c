#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace net {

// "Is the internet reachable?" A routing check only: it asks the kernel for a route to the
// configured service host (or, when none is configured or it is a name, to a public
// address) by connecting a UDP socket, which sends no packet and never blocks on the
// network. Tests and settings can fix the answer.
class Reachability {
public:
    static Reachability& shared();

    // A numeric address or a name; a name is not resolved (that could block).
    void setHost(std::string host);
    // Fixes the answer; nullopt goes back to the routing check.
    void setOverride(std::optional<bool> reachable);

    bool isInternetReachable() const;

private:
    mutable std::mutex mutex_;
    std::string host_;
    std::optional<bool> override_;
};

}  // namespace net
