/*
 * Checks the serviceBaseAddress setting. configurationError accepts only http or https addresses
 * that have a host and end in "/app/", and its message never contains the address. rootAddress is
 * the accepted address without "/app/", keeping any port.
 */
#include <gtest/gtest.h>

#include "model/ServiceAddress.h"
#include "platform/base/Settings.h"

namespace {

TEST(ServiceAddressTest, OnlyHttpAddressesEndingWithAppAreAccepted) {
    struct Case {
        const char* address;
        bool accepted;
        const char* root;
    } cases[] = {
        {"http://svc.example.com/app/", true, "http://svc.example.com"},
        {"https://svc.example.com:8443/app/", true, "https://svc.example.com:8443"},
        {"HTTP://svc.example.com/app/", true, nullptr},
        {"ftp://svc.example.com/app/", false, nullptr},
        {"file:///srv/app/", false, nullptr},
        {"javascript:alert(1)//app/", false, nullptr},
        {"http://svc.example.com/api/", false, nullptr},
        {"http://svc.example.com/app", false, nullptr},
        {"http:///app/", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        base::Settings::shared().setString("serviceBaseAddress", c.address);
        auto error = ServiceAddress::configurationError();
        EXPECT_EQ(!error, c.accepted) << c.address;
        // The empty address is skipped because find("") always matches at 0.
        if (error && *c.address) {
            EXPECT_EQ(error->find(c.address), std::string::npos) << "the address stays out of the message";
        }
        if (c.accepted) {
            EXPECT_EQ(ServiceAddress::baseAddress(), c.address);
        }
        if (c.root) {
            EXPECT_EQ(ServiceAddress::rootAddress(), c.root);
        }
    }
    // With the setting removed, the address in use is accepted and still ends in "/app/".
    base::Settings::shared().unset("serviceBaseAddress");
    EXPECT_FALSE(ServiceAddress::configurationError());
    EXPECT_EQ(ServiceAddress::baseAddress().substr(ServiceAddress::baseAddress().size() - 5), "/app/");
}

}  // namespace
