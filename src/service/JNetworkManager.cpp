#include "service/JNetworkManager.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZPCameraToolParser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Jpeg.h"
#include "platform/net/Download.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/net/MultipartForm.h"
#include "platform/store/ZipArchive.h"
#include "service/ServiceError.h"
#include "service/ServiceTransport.h"
#include "service/ZpApiUtil.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/StickerPaths.h"

namespace {

namespace fs = std::filesystem;

using UploadEncoder = std::function<std::vector<std::uint8_t>(const gfx::Image&, float)>;

std::mutex gNetworkManagerMutex;
std::shared_ptr<JNetworkManager> gNetworkManager;
UploadEncoder gUploadEncoder;

void networkManagerRegisterReset() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        base::addResetHook([] {
            std::lock_guard lock(gNetworkManagerMutex);
            gNetworkManager.reset();
            gUploadEncoder = nullptr;
        });
    });
}

// What a sticker package may hold. A package is a description and a few dozen small
// pictures; an archive beyond these is refused whole.
store::ZipLimits packageArchiveLimits() {
    store::ZipLimits limits;
    limits.maxEntries = 1000;
    limits.maxEntryBytes = std::uint64_t{8} << 20;
    limits.maxTotalBytes = std::uint64_t{64} << 20;
    return limits;
}

// The archive itself: at most what a package may inflate to, stored uncompressed, plus the
// zip's own records of every entry (names included), 1 KiB each. A download that declares more
// is refused at its headers.
size_t packageArchiveMaxBytes() {
    const store::ZipLimits limits = packageArchiveLimits();
    return static_cast<size_t>(limits.maxTotalBytes + limits.maxEntries * 1024);
}

// The fetches' reply as JSON, read on a worker (an object or a list, else nothing) and made
// into `T` there by `build`; the completion gets it on the main thread. `wholeLists`: a reply
// whose lists come whole, not by pages (read with every element).
template <class T>
void networkManagerFetch(const char* action, net::Params params, bool logsFailure,
                         std::function<T(nlohmann::json* reply)> build, std::function<void(T)> completion,
                         bool wholeLists = false) {
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, "GET", params,
        [logsFailure, build = std::move(build), completion = std::move(completion)](
            nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            if (error) {
                if (!logsFailure) return nullptr;
                return [] { base::Log::line("请求失败"); };
            }
            if (!completion) return nullptr;
            auto made = std::make_shared<T>(build(reply && reply->is_structured() ? reply : nullptr));
            return [completion, made] {
                base::creditTurn(completion.target_type());
                completion(std::move(*made));
            };
        },
        base::JsonTopLevel::Any, wholeLists);
}

base::Error networkManagerError(JNetworkManager::ErrorCode code, const std::string& description) {
    return base::Error(JNetworkManager::kErrorDomain, code,
                       nlohmann::json{{base::Error::kLocalizedDescriptionKey, description}});
}

void networkManagerPostFailure(std::function<void(const base::Error&)> failure, base::Error error) {
    base::Log::line("failureA:" + error.description());
    base::RunLoop::main().post([failure = std::move(failure), error = std::move(error)] {
        if (failure) failure(error);
    });
}

// The "data" field of an upload, written with the JSON writer in the service's key order so
// that a quote or line break in the texts stays inside them.
std::string networkManagerUploadData(const std::string& title, const std::string& description,
                                     std::optional<int64_t> themeID) {
    nlohmann::ordered_json data;
    data["description"] = description;
    data["title"] = title;
    data["keyword_id_list"] = nlohmann::ordered_json::array({0, 1});
    if (themeID) data["theme_id"] = *themeID;
    return base::jsonStringUTF8(data);
}

// On a pool worker: the upload's reply read (its "info" too, a JSON text of its own) and
// logged there; the task returned hands the result over on the main thread.
std::function<void()> networkManagerReadUpload(net::Response response,
                                               const std::function<void(const JNetworkManager::UploadResult&)>& success,
                                               const std::function<void(const base::Error&)>& failure) {
    auto fail = [&failure](base::Error error) -> std::function<void()> {
        base::Log::line("failureA:" + error.description());
        return [failure, error = std::move(error)] {
            if (failure) failure(error);
        };
    };
    auto succeed = [&success](JNetworkManager::UploadResult result) -> std::function<void()> {
        return [success, result = std::move(result)] {
            if (success) success(result);
        };
    };
    response = net::acceptOnly2xx(std::move(response));
    if (response.error) return fail(ServiceError::transport(*response.error, response.status));
    net::JsonReply read = net::readJsonReply(response.body, "upload");
    if (read.refused) return fail(ServiceError::transport(*read.refused, response.status));
    if (!read.value) return fail(ServiceError::jsonParse(read.error));
    const nlohmann::json& reply = *read.value;
    base::Log::line("successA:" + base::jsonExcerpt(reply));
    if (!base::boolValue(reply, "status")) {
        // A refusal is always told as an error record, even one without "errno", so that the
        // caller never takes it for a publication.
        auto error = ZpApiUtil::zgbServerError(reply);
        if (!error) {
            const auto& message = base::valueForKey(base::valueForKey(reply, "error"), "message");
            nlohmann::json info = nlohmann::json::object();
            if (message.is_string()) info[base::Error::kLocalizedDescriptionKey] = message;
            error = base::Error(ServiceAddress::baseAddress(), 0, info);
        }
        return succeed(JNetworkManager::UploadResult(*error));
    }
    const auto& info = base::valueForKey(reply, "info");
    net::JsonReply checkIn;
    if (info.is_string()) checkIn = net::readJsonReply(info.get_ref<const std::string&>(), "upload info");
    base::Log::line("打卡返回的:" + (checkIn ? base::jsonExcerpt(*checkIn.value) : std::string("(null)")));
    if (checkIn) return succeed(JNetworkManager::UploadResult(ZPCameraToolParser::parseUploadReturnByDic(*checkIn.value)));
    return succeed(JNetworkManager::UploadResult());
}

}  // namespace

std::shared_ptr<JNetworkManager> JNetworkManager::sharedManager() {
    networkManagerRegisterReset();
    std::lock_guard lock(gNetworkManagerMutex);
    if (!gNetworkManager) gNetworkManager = std::shared_ptr<JNetworkManager>(new JNetworkManager());
    return gNetworkManager;
}

void JNetworkManager::resetSharedManagerForTesting() {
    std::lock_guard lock(gNetworkManagerMutex);
    gNetworkManager.reset();
}

void JNetworkManager::setUploadEncoderForTesting(std::function<std::vector<std::uint8_t>(const gfx::Image&, float)> encoder) {
    networkManagerRegisterReset();
    std::lock_guard lock(gNetworkManagerMutex);
    gUploadEncoder = std::move(encoder);
}

void JNetworkManager::fetchExpressionListFromServer(PackageListFetched completion) {
    // Every package the service offers, in one reply without pages: read whole.
    networkManagerFetch<std::optional<PackageList>>(
        "get_exp_list", service_transport::valueParameter(R"({"user_exp":1})"), false,
        [](nlohmann::json* reply) -> std::optional<PackageList> {
            if (!reply || !reply->is_object()) return std::nullopt;
            PackageList list;
            list.version = base::integerValue(*reply, "version");
            const auto& result = base::valueForKey(*reply, "result");
            if (result.is_array()) list.packages = JExpressionPackageFetcher::listedPackages(result);
            return list;
        },
        std::move(completion), true);
}

void JNetworkManager::fetchExpression(int64_t packageId, PreviewFetched completion) {
    nlohmann::ordered_json value;
    value["exp_cat_id"] = packageId;
    value["count"] = 999;
    networkManagerFetch<std::optional<PackagePreview>>(
        "preview_exp", service_transport::valueParameter(base::jsonStringUTF8(value)), true,
        [](nlohmann::json* reply) -> std::optional<PackagePreview> {
            if (!reply || !reply->is_object()) return std::nullopt;
            auto found = reply->find("result");
            if (found == reply->end() || !found->is_object()) return std::nullopt;
            PackagePreview preview;
            const auto& items = base::valueForKey(*found, "preview");
            if (items.is_array()) {
                preview.previews.emplace();
                for (const auto& item : items) {
                    if (auto read = JExpressionFetcher::previewItem(item)) preview.previews->push_back(std::move(*read));
                }
            }
            // The tree goes with the worker's reading: its "result" is moved out, not copied.
            preview.result = std::make_shared<nlohmann::json>(std::move(*found));
            return preview;
        },
        std::move(completion));
}

void JNetworkManager::fetchBannerFromServer(BannerCompletion completion) {
    networkManagerFetch<BannerFetched>(
        "list_exp_cat_banner", {}, false,
        [](nlohmann::json* reply) {
            BannerFetched banner;
            if (!reply || !reply->is_object()) return banner;
            banner.isObject = true;
            auto result = reply->find("result");
            if (result != reply->end() && result->is_array() && !result->empty()) {
                banner.first = std::make_shared<nlohmann::json>(std::move(result->front()));
            }
            return banner;
        },
        std::move(completion));
}

bool JNetworkManager::isDownloadingPackage(int64_t packageId) const {
    auto it = downloadingMap.find(packageId);
    return it != downloadingMap.end() && it->second;
}

std::optional<float> JNetworkManager::downloadProgress(int64_t packageId) const {
    auto it = downloadProgressMap.find(packageId);
    if (it == downloadProgressMap.end()) return std::nullopt;
    return it->second;
}

gfx::Image JNetworkManager::imageWithImage(const gfx::Image& image, gfx::Size size) const {
    return image.scaledToSize(size, 1.0);
}

void JNetworkManager::downloadPackage(const std::shared_ptr<JExpressionPackage>& package, std::function<void()> completion,
                                      std::function<void(float fraction)> progress) {
    if (!package) return;
    const int64_t packageId = package->packageID;
    const std::string address = ServiceAddress::baseAddress() + package->packagePath;
    const std::string archiveName = base::lastPathComponent(package->packagePath);
    const fs::path resources = StickerPaths::jResourcesDirectory();
    const fs::path savePath = resources / archiveName;
    base::Log::line("表情包下载的地址:downloadPath:" + base::textExcerpt(address));
    base::Log::line("表情包保存的地址:savePath:" + base::textExcerpt(savePath.string()));

    // The name comes from the service: only a plain archive name whose folder is a plain name
    // may be written next to the packages ("...zip" would unpack over JResources itself).
    if (!StickerPaths::packageFolderForArchive(archiveName)) {
        base::Log::linef("download package:%lld fail, %s", static_cast<long long>(packageId),
                         "the archive name is not a plain .zip file name");
        base::RunLoop::main().post([completion = std::move(completion)] {
            if (completion) completion();
        });
        return;
    }
    std::error_code ec;
    if (fs::symlink_status(savePath, ec).type() != fs::file_type::not_found) {
        // An archive left from before is removed and nothing else happens; the next request
        // downloads. Only a regular file is removed.
        if (!base::FileManager::removeRegularFile(savePath, &ec)) {
            base::Log::line("download package: cannot remove " + savePath.string() + ": " + ec.message());
        }
        return;
    }
    base::FileManager::createDirectory(resources);

    auto self = shared_from_this();
    net::HttpClient client;
    net::downloadToFile(
        client, net::escapeUrl(address), savePath.string(),
        [self, packageId, progress](const net::DownloadProgress& done) {
            // Without a length there is no fraction to tell.
            if (done.expected <= 0) return;
            self->downloadProgressMap[packageId] = done.fraction;
            if (progress) progress(done.fraction);
        },
        [self, package, savePath, completion = std::move(completion)](const net::DownloadResult& result) {
            if (!result.succeeded) {
                self->endDownload(package->packageID, result.error ? result.error->message : "failed", completion);
                return;
            }
            self->installDownloadedPackage(package, savePath.string(), completion);
        },
        net::DownloadOptions{.maxBytes = packageArchiveMaxBytes()});
    downloadingMap[packageId] = true;
}

void JNetworkManager::endDownload(int64_t packageId, const std::string& why, const std::function<void()>& completion) {
    base::Log::linef("download package:%lld fail, %s", static_cast<long long>(packageId), why.c_str());
    downloadingMap[packageId] = false;
    if (completion) completion();
}

namespace {

// What the worker made of a downloaded archive: the package's description once its files are
// in place, or why not.
struct PackageUnpacked {
    std::optional<nlohmann::json> info;
    store::ZipError error;
};

// Installs run one after another: two archives may name one folder, and each holds up to
// 64 MiB of files to inflate and sync.
const std::shared_ptr<base::DispatchQueue>& packageInstallQueue() {
    static const auto queue = base::DispatchQueue::createSerial("ZGBComics.packageInstall");
    return queue;
}

// On the install worker: the archive opened, its "info.json" read and checked (once, and
// handed to the import), then every file unpacked into a fresh folder swapped in whole.
PackageUnpacked unpackPackage(const fs::path& savePath, const fs::path& packageFolder) {
    PackageUnpacked out;
    auto archive = store::ZipArchive::open(savePath);
    if (!archive.ok()) {
        out.error = archive.error();
        return out;
    }
    // A package whose description cannot be imported is refused before it replaces anything.
    store::ZipLimits infoLimits = packageArchiveLimits();
    infoLimits.maxEntryBytes = std::min<std::uint64_t>(infoLimits.maxEntryBytes, JCoreDataManager::kPackageInfoMaxBytes);
    auto bytes = archive.value().read("info.json", infoLimits);
    if (!bytes.ok()) {
        out.error = bytes.error();
        return out;
    }
    auto info = JCoreDataManager::packageInfo(
        std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()));
    if (!info) {
        out.error = store::ZipError{store::ZipErrc::Damaged, 0, "info.json does not describe a package", "info.json"};
        return out;
    }
    // Every name is checked before anything is written; the files go into a fresh folder that
    // replaces the package folder only when all of them were written.
    auto written = archive.value().unpack(packageFolder, packageArchiveLimits());
    if (!written.ok()) {
        out.error = written.error();
        return out;
    }
    for (const auto& name : written.value()) base::Log::line(name);
    std::error_code ec;
    if (!base::FileManager::createDirectory(packageFolder / "images", 0700, &ec)) {
        base::Log::linef("create imagesPath error :%s,%ld", ec.message().c_str(), static_cast<long>(ec.value()));
    }
    out.info = std::move(info);
    return out;
}

}  // namespace

void JNetworkManager::refuseInstall(int64_t packageId, const std::string& savePath, const store::ZipError& error,
                                    const std::function<void()>& completion) {
    // A package that cannot be installed leaves nothing behind: the archive goes too, so that
    // the next request downloads it afresh.
    const long code = static_cast<long>(error.code);
    if (error.code == store::ZipErrc::WriteFailed && !error.entry.empty()) {
        // A file of the package could not be written.
        base::Log::line("fileName:" + error.entry);
        base::Log::linef("no success:%s, %ld", error.message.c_str(), code);
    } else if (error.code == store::ZipErrc::WriteFailed) {
        // The package folder could not be made or put in place.
        base::Log::linef("create root error :%s,%ld", error.message.c_str(), code);
    } else {
        base::Log::linef("%s,%ld", error.message.c_str(), code);
        if (!error.entry.empty()) base::Log::line("fileName:" + error.entry);
    }
    base::FileManager::removeRegularFile(savePath);
    endDownload(packageId, error.message, completion);
}

void JNetworkManager::installDownloadedPackage(const std::shared_ptr<JExpressionPackage>& package,
                                               const std::string& savePath, const std::function<void()>& completion) {
    const auto folderName = StickerPaths::packageFolderForArchive(base::lastPathComponent(savePath));
    if (!folderName) {
        return refuseInstall(package->packageID, savePath,
                             store::ZipError{store::ZipErrc::UnsafeName, 0, "not a plain package name", {}}, completion);
    }
    const fs::path packageFolder = StickerPaths::jResourcesDirectory() / *folderName;
    auto self = shared_from_this();
    packageInstallQueue()->async([self, package, savePath, packageFolder, folder = *folderName, completion] {
        auto unpacked = std::make_shared<PackageUnpacked>(unpackPackage(fs::path(savePath), packageFolder));
        base::RunLoop::main().post([self, package, savePath, folder, completion, unpacked] {
            if (!unpacked->info) return self->refuseInstall(package->packageID, savePath, unpacked->error, completion);
            self->importUnpackedPackage(package, savePath, folder, *unpacked->info, completion);
        });
    });
}

void JNetworkManager::importUnpackedPackage(const std::shared_ptr<JExpressionPackage>& package, const std::string& savePath,
                                            const std::string& folderName, const nlohmann::json& info,
                                            const std::function<void()>& completion) {
    const int64_t packageId = package->packageID;
    if (!JCoreDataManager::sharedManager()->importDownloadedPackage(folderName, packageId, info)) {
        // Not installed: the unpacked folder goes with the archive (on the install worker, as
        // it came), and no key says otherwise.
        const fs::path packageFolder = StickerPaths::jResourcesDirectory() / folderName;
        auto self = shared_from_this();
        packageInstallQueue()->async([self, packageId, savePath, packageFolder, completion] {
            std::error_code removed;
            fs::remove_all(packageFolder, removed);
            if (removed) base::Log::line("download package: cannot remove " + packageFolder.string() + ": " + removed.message());
            base::RunLoop::main().post([self, packageId, savePath, completion] {
                self->refuseInstall(packageId, savePath,
                                    store::ZipError{store::ZipErrc::Damaged, 0, "the package could not be imported", "info.json"},
                                    completion);
            });
        });
        return;
    }
    downloadingMap[packageId] = false;
    const int64_t version = jVersionIntegerValue(package->jVersion);
    base::Log::linef("下载表情包得id-version: %lld-%d", static_cast<long long>(packageId), static_cast<int>(version));
    auto& defaults = base::UserDefaults::standard();
    defaults.setBool(expressionPackageDownloadKey(packageId), true);
    defaults.setInteger(expressionPackageVersionKey(packageId), version);
    defaults.synchronize();
    base::NotificationCenter::defaultCenter().post("shouldRefreshExpressionPackage");
    if (completion) completion();
}

void JNetworkManager::uploadImage(const gfx::Image& image, const std::string& title, const std::string& description,
                                  const std::vector<int64_t>&, std::optional<int64_t> themeID,
                                  std::function<void(const UploadResult& result)> success,
                                  std::function<void(const base::Error& error)> failure) {
    base::Log::linef("上传时候的尺寸:%f,%f", image.size().width, image.size().height);
    UploadEncoder encoder;
    {
        std::lock_guard lock(gNetworkManagerMutex);
        encoder = gUploadEncoder;
    }
    const std::string address = ServiceAddress::baseAddress() + "post_singlepic2";
    const std::string data = networkManagerUploadData(title, description, themeID);
    // The encoding steps take a while for a large comic: they run off the main thread.
    base::DispatchQueue::createConcurrent("ZGBComics.queue")->async([image, encoder, address, data,
                                                                     success = std::move(success),
                                                                     failure = std::move(failure)] {
        gfx::JpegFitOptions fit;
        fit.maxBytes = kUploadMaxBytes;
        fit.floorQuality = 0.0f;
        fit.encoder = encoder;
        fit.onStep = [](float, std::size_t bytes) { base::Log::linef("上传前不符合的大小%d", static_cast<int>(bytes / 1024)); };
        gfx::JpegFitResult jpeg = gfx::Jpeg::encodeToFit(image, fit);
        if (jpeg.data.empty()) {
            return networkManagerPostFailure(failure, networkManagerError(PictureNotEncoded, "the picture cannot be encoded"));
        }
        // Still too large at quality 0: sending it would only be refused, so say so here.
        if (!jpeg.fits) {
            return networkManagerPostFailure(failure, networkManagerError(PictureTooLarge, "the picture is too large to upload"));
        }
        base::Log::linef("上传的大小%d", static_cast<int>(jpeg.data.size() / 1024));
        net::MultipartForm form;
        form.addField("data", data);
        form.addFile("uploadfile", "uploadfile.jpeg", "file", std::string(jpeg.data.begin(), jpeg.data.end()));
        net::Request request = form.request(address);
        request.acceptContentTypes = {"text/html"};
        net::HttpClient client;
        client.sendReading(std::move(request), [success, failure](net::Response response) {
            return networkManagerReadUpload(std::move(response), success, failure);
        });
    });
}
