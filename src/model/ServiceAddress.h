#pragma once
#include <optional>
#include <string>

// Where the community service lives. Both addresses come from the settings
// ("serviceBaseAddress", e.g. "http://example.com/app/"); nothing in code names a host.
class ServiceAddress {
public:
    // The base address: every action is a path relative to it, it is the domain of the
    // service's error records, and parsers join picture paths to it. Always ends with "/app/".
    static std::string baseAddress();
    // Scheme, host and port of the base address, without the "/app/" path and trailing slash.
    // The key of the saved login cookie and the host whose cookies a logout deletes.
    static std::string rootAddress();

    // Start-up asks this first and refuses to run on an error: a configured base address
    // must be http or https, have a host and end with "/app/". Nothing configured is fine
    // (the settings' own default is used).
    static std::optional<std::string> configurationError();
};
