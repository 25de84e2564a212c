#include "publish/ShareUtil.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "kit/Utility.h"
#include "model/ReplyList.h"
#include "model/ServiceAddress.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Jpeg.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/net/MultipartForm.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"
#include "service/ZpRequestFrame.h"

namespace {

std::mutex gShareUtilEncoderMutex;
ShareUtil::PictureEncoder gShareUtilEncoder;

ShareUtil::PictureEncoder shareUtilTestEncoder() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        base::addResetHook([] {
            std::lock_guard lock(gShareUtilEncoderMutex);
            gShareUtilEncoder = nullptr;
        });
    });
    std::lock_guard lock(gShareUtilEncoderMutex);
    return gShareUtilEncoder;
}

std::vector<std::shared_ptr<ThemeList>> shareUtilThemes(const nlohmann::json& reply) {
    std::vector<std::shared_ptr<ThemeList>> themes;
    model::forEachDictionary(base::valueForKey(reply, "result"),
                             [&](const nlohmann::json& element) { themes.push_back(ThemeList::fromDictionary(element)); });
    return themes;
}

base::Error shareUtilPictureError(std::size_t index) {
    return base::Error(ShareUtil::kErrorDomain, ShareUtil::PictureNotPrepared,
                       nlohmann::json{{base::Error::kLocalizedDescriptionKey,
                                       "picture " + std::to_string(index + 1) + " cannot be prepared for upload"},
                                      {"index", index + 1}});
}

void shareUtilFail(const ShareUtil::Failure& failure, const std::optional<base::Error>& error) {
    base::Log::line("failureA:" + (error ? error->description() : std::string("(null)")));
    if (failure) failure(error);
}

// The upload reply: "text/html" JSON only (the client refuses other types as a transport
// error), read on a worker (net::sendForJson), an object whose "status" decides.
void shareUtilReadUpload(const net::Response& response, const net::JsonReply& read,
                         const std::function<void(const nlohmann::json&)>& success, const ShareUtil::Failure& failure) {
    if (response.error) return shareUtilFail(failure, ServiceError::transport(*response.error, response.status));
    if (read.refused) return shareUtilFail(failure, ServiceError::transport(*read.refused, response.status));
    if (!read) return shareUtilFail(failure, ServiceError::jsonParse(read.error));
    const nlohmann::json& reply = *read.value;
    base::Log::line("successA:" + base::jsonExcerpt(reply));
    if (base::boolValue(reply, "status")) {
        if (success) success(reply);
        return;
    }
    if (failure) failure(ZpApiUtil::zgbServerError(reply));
}

}  // namespace

void ShareUtil::setPictureEncoderForTesting(PictureEncoder encoder) {
    shareUtilTestEncoder();
    std::lock_guard lock(gShareUtilEncoderMutex);
    gShareUtilEncoder = std::move(encoder);
}

void ShareUtil::getThemeListSuccess(std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                    Failure failure) {
    ZpRequestFrame::request<std::vector<std::shared_ptr<ThemeList>>>({"get_theme_list", net::Method::Get, nullptr, std::nullopt},
                                                                     shareUtilThemes, std::move(success), std::move(failure));
}

void ShareUtil::addThemeWithShareWays(int64_t themeId,
                                      std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                      Failure failure) {
    // The id goes as a number (the topic page's own "show_theme" sends text).
    ZpRequestFrame::request<std::vector<std::shared_ptr<ThemeList>>>(
        {"show_theme", net::Method::Get, [themeId] { return nlohmann::json{{"theme_id", themeId}}; }, std::nullopt},
        [](const nlohmann::json&) { return std::vector<std::shared_ptr<ThemeList>>{}; }, std::move(success),
        std::move(failure));
}

void ShareUtil::saveArticleRecordSuccess(std::function<void(bool saved)> success, Failure failure) {
    ZpRequestFrame::Call call{"save_article_record", net::Method::Get, nullptr, std::nullopt};
    call.refused = [success](const nlohmann::json&) -> std::function<void()> {
        return [success] {
            if (success) success(false);
        };
    };
    ZpRequestFrame::request<bool>(
        std::move(call), [](const nlohmann::json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        // The record wants a JSON reply: one that is not gives failure with nothing.
        [failure = std::move(failure)](const std::optional<base::Error>& error) {
            if (!failure) return;
            if (error && error->domain() == ServiceError::kJsonDomain) return failure(std::nullopt);
            failure(error);
        });
}

double ShareUtil::scaleFactorForSizeClass(std::size_t sizeClass) {
    if (sizeClass > 8000) return 1.0 / 10;
    if (sizeClass > 6000) return 0.125;
    if (sizeClass > 4000) return 1.0 / 6;
    if (sizeClass > 2000) return 0.25;
    if (sizeClass > 1000) return 0.5;
    if (sizeClass > 500) return 1 / 1.5;
    return 1;
}

std::optional<ShareUtil::PreparedPicture> ShareUtil::preparePicture(const gfx::Image& picture, bool shuiYin,
                                                                    std::string_view nickname, const PictureEncoder& encoder) {
    PictureEncoder encode = encoder ? encoder : shareUtilTestEncoder();
    if (!encode) encode = [](const gfx::Image& image, float quality) { return gfx::Jpeg::encode(image, quality); };
    if (!picture) return std::nullopt;

    PreparedPicture out;
    // Each step's intermediates end with its scope, so one picture's worth is held at a time.
    gfx::Image scaled;
    {
        const std::size_t bytes = encode(picture, 1.0f).size();
        if (bytes == 0) return std::nullopt;
        out.sizeClass = bytes / 1024;
        out.factor = scaleFactorForSizeClass(out.sizeClass);
        const gfx::Size size = picture.size();
        scaled = picture.scaledToSize({size.width * out.factor, size.height * out.factor}, 1);
        if (!scaled) return std::nullopt;
    }
    gfx::Image decoded;
    {
        gfx::JpegFitOptions fit;
        fit.fits = [](std::size_t bytes) { return bytes / 1024 <= kMaxSizeClass; };
        fit.floorQuality = 0.0f;
        fit.encoder = encode;
        // Still too large at quality 0: the last encoding goes, as the service takes it.
        gfx::JpegFitResult jpeg = gfx::Jpeg::encodeToFit(scaled, fit);
        out.compressEncodes = jpeg.encodes;
        out.quality = jpeg.quality;
        out.compressedBytes = jpeg.data.size();
        out.fits = jpeg.fits;
        if (jpeg.data.empty()) return std::nullopt;
        scaled = {};
        gfx::JpegDecodeOptions options;
        options.use = gfx::PictureUse::LibraryPhoto;  // the user's own picture, at most scaled down
        decoded = gfx::Jpeg::decode(jpeg.data, options);
        if (!decoded) return std::nullopt;
    }
    if (shuiYin) {
        decoded = Utility::addText(decoded, nickname);
        if (!decoded) return std::nullopt;
    }
    base::Log::linef("stringTemp 大小== {%g, %g}", decoded.size().width, decoded.size().height);
    out.jpeg = encode(decoded, 1.0f);
    if (out.jpeg.empty()) return std::nullopt;
    return out;
}

void ShareUtil::manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  const std::vector<gfx::Image>& picList, bool shuiYin, int64_t hdID,
                                  std::function<void(const nlohmann::json& reply)> success, Failure failure) {
    std::vector<PostPicture> pictures;
    pictures.reserve(picList.size());
    for (const auto& picture : picList) pictures.push_back({picture, nullptr});
    manyPictureUpload(description, file_count, theme_id, std::move(pictures), shuiYin, hdID, std::move(success),
                      std::move(failure));
}

void ShareUtil::manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  std::vector<PostPicture> picList, bool shuiYin, int64_t hdID,
                                  std::function<void(const nlohmann::json& reply)> success, Failure failure) {
    auto user = ZpUser::currentZpUser();
    std::string nickname = user && user->user_nick ? *user->user_nick : std::string();
    std::string address = ServiceAddress::baseAddress() + "add_mult_article";
    base::DispatchQueue::createConcurrent("ZGBComics.queue")
        ->async([description, file_count, theme_id, picList, shuiYin, hdID, nickname = std::move(nickname),
                 address = std::move(address), success = std::move(success), failure = std::move(failure)] {
            // The service's client sent its form fields sorted by name.
            net::MultipartForm form;
            form.addField("description", description);
            form.addField("file_count", std::to_string(file_count));
            form.addField("hd_id", std::to_string(hdID));
            form.addField("theme_id", std::to_string(theme_id));
            base::Log::line("param == {description: " + description + ", file_count: " + std::to_string(file_count) +
                            ", hd_id: " + std::to_string(hdID) + ", theme_id: " + std::to_string(theme_id) + "}");
            if (file_count != 0) {
                for (std::size_t i = 0; i < picList.size(); ++i) {
                    std::optional<PreparedPicture> prepared;
                    {
                        // A merged picture's JPEG is decoded for its preparation only.
                        gfx::Image picture = picList[i].image;
                        if (picList[i].jpeg) {
                            gfx::JpegDecodeOptions options;
                            options.use = gfx::PictureUse::LibraryPhoto;
                            picture = gfx::Jpeg::decode(*picList[i].jpeg, options);
                        }
                        prepared = preparePicture(picture, shuiYin, nickname);
                    }
                    if (!prepared) {
                        base::RunLoop::main().post([failure, error = shareUtilPictureError(i)] { shareUtilFail(failure, error); });
                        return;
                    }
                    const std::string n = std::to_string(i + 1);
                    form.addFile("uploadfile" + n, "uploadfile" + n + ".jpeg", "image/jpeg",
                                 std::string(prepared->jpeg.begin(), prepared->jpeg.end()));
                }
            }
            net::Request request = form.request(address);
            request.acceptContentTypes = {"text/html"};
            request.uploadProgress = [](int64_t done, int64_t expected) {
                if (expected > 0) base::Log::linef("progress updated(percentDone) : %f", double(done) / double(expected));
            };
            net::HttpClient client;
            net::sendForJson(client, std::move(request), "add_mult_article",
                             [success, failure](net::Response response, net::JsonReply read) {
                                 shareUtilReadUpload(response, read, success, failure);
                             });
        });
}
