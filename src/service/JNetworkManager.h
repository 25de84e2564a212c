#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPMarkUploadReturn.h"
#include "platform/base/Error.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackage.h"
#include "stickers/store/JExpressionPackageFetcher.h"

namespace store {
struct ZipError;
}

// The zip-package stickers' transfers, and the single-comic upload. One object per process.
// Every callback runs on the main thread, and the maps are touched only there. None of these
// requests sets a "Cookie" header: the shared cookie store's cookies go along.
class JNetworkManager : public std::enable_shared_from_this<JNetworkManager> {
public:
    // The package list ("get_exp_list") as its readers take it, read on the worker that received
    // it: the reply's "version" and the packages of its "result" (nothing when that is not a
    // list). Nothing at all when the reply is not a JSON object.
    struct PackageList {
        int64_t version = 0;
        std::optional<std::vector<JExpressionPackageFetcher::ListedPackage>> packages;
    };
    using PackageListFetched = std::function<void(std::optional<PackageList> list)>;
    // A package's previews ("preview_exp"), read on the worker: its "result" object as it came
    // (taken out of the reply, not copied) and the items of "result"."preview" (nothing when
    // that is not a list). Nothing at all when "result" is not an object.
    struct PackagePreview {
        std::shared_ptr<nlohmann::json> result;
        std::optional<std::vector<JExpressionFetcher::PreviewItem>> previews;
    };
    using PreviewFetched = std::function<void(std::optional<PackagePreview> preview)>;
    // The shop's banners ("list_exp_cat_banner"): `isObject` false when the reply is not a JSON
    // object; else the first element of its "result" list, taken out of the reply (nothing when
    // the list is missing or empty).
    struct BannerFetched {
        bool isObject = false;
        std::shared_ptr<nlohmann::json> first;
    };
    using BannerCompletion = std::function<void(BannerFetched banner)>;
    // What an upload's success receives: the check-in state, nothing (no readable "info"), or
    // the service's error record when it refused (a failed publication).
    using UploadResult = std::variant<std::monostate, std::shared_ptr<ZPMarkUploadReturn>, base::Error>;

    // The JPEG that goes up is at most this long (under 201 KiB).
    static constexpr size_t kUploadMaxBytes = 205823;
    // The error domain of an upload that could not be prepared (the picture does not encode,
    // or stays too large at quality 0), and of a package that could not be installed.
    static constexpr const char* kErrorDomain = "JNetworkManager";
    enum ErrorCode { PictureTooLarge = 1, PictureNotEncoded = 2, PackageRefused = 3 };

    static std::shared_ptr<JNetworkManager> sharedManager();
    JNetworkManager(const JNetworkManager&) = delete;
    JNetworkManager& operator=(const JNetworkManager&) = delete;

    // "get_exp_list" {"user_exp":1}. A transport failure calls nothing.
    void fetchExpressionListFromServer(PackageListFetched completion);
    // "preview_exp" {"exp_cat_id":<id>,"count":999}. A transport failure is logged "请求失败"
    // and calls nothing.
    void fetchExpression(int64_t packageId, PreviewFetched completion);
    // "list_exp_cat_banner" with no parameter. A transport failure calls nothing.
    void fetchBannerFromServer(BannerCompletion completion);

    // Downloads base address + packagePath into Documents/JResources/<archive file name>
    // (kept), unpacks it into JResources/<archive name without extension>/ (with an "images"
    // folder), imports it into the zip-package store, sets "download_<id>" YES and
    // "<id>_version" to its version, posts "shouldRefreshExpressionPackage" once and calls
    // completion. When an archive already stands at the save path it is removed and nothing
    // else happens (no callback: the next request downloads). A failed download, or an
    // archive that cannot be opened, is refused, holds no importable "info.json" or cannot be
    // written, ends the downloading state, leaves no archive and no new folder (an installed
    // package stays as it was), sets no key, posts nothing and calls completion; a package the
    // store then fails to import is removed the same way. The caller tells the two ends apart
    // by "download_<id>". An archive name that is not a plain ".zip" name, or whose folder name
    // would be only dots or blanks ("...zip"), is refused before any request. Progress gets the
    // fraction done (0 to 1) only while the reply's length is known. The archive is opened, its
    // "info.json" read and checked and its files unpacked on a worker (one install at a time);
    // the import, the keys, the notification and completion follow on the main thread once the
    // files are in place, and the package counts as downloading until then.
    void downloadPackage(const std::shared_ptr<JExpressionPackage>& package, std::function<void()> completion,
                         std::function<void(float fraction)> progress);
    // YES while a download of the package runs.
    bool isDownloadingPackage(int64_t packageId) const;
    // The last fraction reported for the package, or nothing.
    std::optional<float> downloadProgress(int64_t packageId) const;

    // The picture drawn into a new picture of exactly `size` (scale 1).
    gfx::Image imageWithImage(const gfx::Image& image, gfx::Size size) const;

    // "post_singlepic2": a multipart POST of the form field "data" (JSON text: "description",
    // "title", "keyword_id_list" [0,1] and, when given, "theme_id" as a number, in that order)
    // and the file part "uploadfile" ("uploadfile.jpeg", typed "file") holding the picture as a
    // JPEG of at most kUploadMaxBytes (quality lowered by 0.05 steps from 1.0). The reply must
    // be "text/html" JSON. "status" true: success with the check-in state read from the JSON
    // text "info" (nothing when unreadable); "status" false: success with the service's error
    // record (always one). A transport failure, an unreadable reply or a picture that cannot be
    // made small enough goes to failure. `keywordID` is not sent.
    void uploadImage(const gfx::Image& image, const std::string& title, const std::string& description,
                     const std::vector<int64_t>& keywordID, std::optional<int64_t> themeID,
                     std::function<void(const UploadResult& result)> success,
                     std::function<void(const base::Error& error)> failure);

    // Tests: replaces the JPEG encoder of the upload (nullptr restores it).
    static void setUploadEncoderForTesting(std::function<std::vector<std::uint8_t>(const gfx::Image&, float)> encoder);
    // Tests: forgets the shared object and its maps.
    static void resetSharedManagerForTesting();

private:
    JNetworkManager() = default;
    void endDownload(int64_t packageId, const std::string& why, const std::function<void()>& completion);
    void installDownloadedPackage(const std::shared_ptr<JExpressionPackage>& package, const std::string& savePath,
                                  const std::function<void()>& completion);
    // The main-thread end of an install whose files the worker put in place.
    void importUnpackedPackage(const std::shared_ptr<JExpressionPackage>& package, const std::string& savePath,
                               const std::string& folderName, const nlohmann::json& info,
                               const std::function<void()>& completion);
    void refuseInstall(int64_t packageId, const std::string& savePath, const store::ZipError& error,
                       const std::function<void()>& completion);

    std::map<int64_t, bool> downloadingMap;
    std::map<int64_t, float> downloadProgressMap;
};
