#pragma once
#include <cstddef>

// The login cookie kept across runs under the user default "cookie_key": a dictionary keyed
// by the service's root address whose value is one cookie's properties (Cookie::properties:
// "Name", "Value", "Path", "Domain", "Expires" as {"$date": seconds since 1970}, ...).
class ServiceCookies {
public:
    static constexpr const char* kDefaultsKey = "cookie_key";

    // After a login or registration: every cookie the shared cookie store holds for the root
    // address is written in turn under the root address, flushing after each, so when the host
    // set several the last one enumerated is the one kept. Returns how many were written.
    static size_t saveHostCookies();
    // At start-up: puts the saved cookie back into the shared cookie store for the root
    // address. A saved entry that makes no cookie (missing name, value or domain, a domain the
    // host may not hold) is skipped. True when a cookie was set.
    static bool restoreSavedCookie();
};
