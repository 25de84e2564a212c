/*
 * Starts a sticker package download through the shared network manager and makes sure the caller's
 * completion arrives exactly once, in a later main run-loop turn when nothing was started. It also
 * reports a download to the service's counter and only logs the reply.
 */
#include "stickers/shop/PackageDownload.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "service/JNetworkManager.h"
#include "service/ServiceTransport.h"

namespace package_download {

void start(const std::shared_ptr<JExpressionPackage>& package, std::function<void()> completion,
           std::function<void(float fraction)> progress) {
    // The flag lives in a shared_ptr so every copy of `once` sees the same flag. That covers the
    // copies handed to the manager twice and the copy posted to the run loop, so whichever runs
    // first wins.
    auto done = std::make_shared<bool>(false);
    auto once = [done, completion = std::move(completion)] {
        if (*done) return;
        *done = true;
        if (completion) completion();
    };
    // A null package still gets its completion, posted rather than called, so the caller hears
    // back in a later turn as with a real download.
    if (!package) {
        base::RunLoop::main().post(once);
        return;
    }
    auto manager = JNetworkManager::sharedManager();
    manager->downloadPackage(package, once, progress);
    // A running download will call `once` itself, so nothing more is done here.
    if (manager->isDownloadingPackage(package->packageID)) return;
    // Nothing runs: a leftover archive was removed. The next request downloads.
    manager->downloadPackage(package, once, progress);
    if (manager->isDownloadingPackage(package->packageID)) return;
    base::RunLoop::main().post(once);
}

void postDownloadCount(int64_t packageID, const char* successPrefix) {
    nlohmann::ordered_json value;
    value["exp_cat_id"] = packageID;
    // A null prefix becomes empty, and the text is copied into the reply handler because the
    // pointer may not live until the reply comes.
    std::string prefix = successPrefix ? successPrefix : "";
    service_transport::sendJson(ServiceAddress::baseAddress(), "download_exp_cat", "POST",
                                service_transport::valueParameter(base::jsonStringUTF8(value)),
                                [prefix](nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
                                    // An error's description wins over the reply. With no error
                                    // and no reply body, the line is prefix + "(null)".
                                    std::string line = error ? error->description()
                                                             : prefix + (reply ? base::jsonExcerpt(*reply) : std::string("(null)"));
                                    return [line = std::move(line)] { base::Log::line(line); };
                                });
}

}  // namespace package_download
