#include "publish/ShareUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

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
#include "platform/gfx/DecodeBudget.h"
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
// error), read on a worker (net::sendReadingJson), an object whose "status" decides. What the
// main thread does with it is returned.
std::function<void()> shareUtilReadUpload(const net::Response& response, const net::JsonReply& read,
                                          const std::function<void(ShareUtil::Published)>& success,
                                          const ShareUtil::Failure& failure) {
    auto fail = [&failure](std::optional<base::Error> error) -> std::function<void()> {
        return [failure, error = std::move(error)] { shareUtilFail(failure, error); };
    };
    if (response.error) return fail(ServiceError::transport(*response.error, response.status));
    if (read.refused) return fail(ServiceError::transport(*read.refused, response.status));
    if (!read) return fail(ServiceError::jsonParse(read.error));
    const nlohmann::json& reply = *read.value;
    ShareUtil::Published published{base::integerValue(reply, "result"), base::jsonExcerpt(reply)};
    if (base::boolValue(reply, "status")) {
        return [success, published = std::move(published)]() mutable {
            base::Log::line("successA:" + published.excerpt);
            if (success) success(std::move(published));
        };
    }
    return [failure, excerpt = published.excerpt, error = ZpApiUtil::zgbServerError(reply)] {
        base::Log::line("successA:" + excerpt);
        if (failure) failure(error);
    };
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

namespace {

constexpr std::size_t kShareUtilKilobyte = 1024;
// The size class past which every picture takes the last tier's factor.
constexpr std::size_t kShareUtilLastTierClass = 8000;

std::size_t shareUtilPixelBytes(double width, double height) {
    if (!(width > 0) || !(height > 0)) return 0;
    return static_cast<std::size_t>(std::ceil(width - 1e-9) * std::ceil(height - 1e-9) * 4);
}

// Room in the decode budget for the pictures a preparation holds at one step. A step that needs
// more than the budget holds takes all of it: it goes alone, as it went before there was a
// budget for it. The pictures of one post share a room: one that finds too little free waits
// for another of the post to give some back rather than in the budget, where a photo waiting
// holds up every decode of a picture from outside (a feed's, the artwork's); only while none of
// the post holds anything does one of them wait in the budget, as a single decode would.
class ShareUtilRoom {
public:
    class Hold {
    public:
        Hold() = default;
        Hold(gfx::DecodeBudget::Reservation reservation, ShareUtilRoom* room)
            : reservation_(std::move(reservation)), room_(room) {}
        Hold(Hold&& other) noexcept : reservation_(std::move(other.reservation_)), room_(std::exchange(other.room_, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                release();
                reservation_ = std::move(other.reservation_);
                room_ = std::exchange(other.room_, nullptr);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        explicit operator bool() const { return static_cast<bool>(reservation_); }
        const gfx::DecodeBudget::Reservation* reservation() const { return &reservation_; }
        void release() {
            const bool held = static_cast<bool>(reservation_);
            reservation_.release();
            if (held && room_) room_->gaveBack();
            room_ = nullptr;
        }

    private:
        gfx::DecodeBudget::Reservation reservation_;
        ShareUtilRoom* room_ = nullptr;
    };

    // Without a room: straight from the budget.
    static Hold takeAlone(std::size_t bytes) {
        gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
        return Hold(budget.reserve(std::min(bytes, budget.capacity()), gfx::PictureUse::LibraryPhoto), nullptr);
    }

    Hold take(std::size_t bytes) {
        gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
        bytes = std::min(bytes, budget.capacity());
        std::unique_lock lock(mutex_);
        for (;;) {
            if (auto reservation = budget.tryReserve(bytes, gfx::PictureUse::LibraryPhoto)) {
                ++holding_;
                return Hold(std::move(reservation), this);
            }
            if (holding_ == 0 && !waitingInBudget_) break;
            const std::uint64_t seen = changes_;
            changed_.wait(lock, [&] { return changes_ != seen; });
        }
        waitingInBudget_ = true;
        lock.unlock();
        auto reservation = budget.reserve(bytes, gfx::PictureUse::LibraryPhoto);
        lock.lock();
        waitingInBudget_ = false;
        ++changes_;
        changed_.notify_all();
        if (!reservation) return {};
        ++holding_;
        return Hold(std::move(reservation), this);
    }

private:
    void gaveBack() {
        std::lock_guard lock(mutex_);
        --holding_;
        ++changes_;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool waitingInBudget_ = false;
    std::uint64_t changes_ = 0;
};

// A picture whose redraw at factor 1 gives its own pixels: drawn at scale 1, upright.
bool shareUtilRedrawsAsItIs(const gfx::Image& picture) {
    return picture.scale() == 1.0 && picture.orientation() == gfx::ImageOrientation::Up;
}

std::optional<ShareUtil::PreparedPicture> shareUtilPrepare(const ShareUtil::PostPicture& post, bool shuiYin,
                                                          std::string_view nickname,
                                                          const ShareUtil::PictureEncoder& encoder, ShareUtilRoom* room) {
    using PreparedPicture = ShareUtil::PreparedPicture;
    constexpr std::size_t kMaxSizeClass = ShareUtil::kMaxSizeClass;
    auto take = [room](std::size_t bytes) { return room ? room->take(bytes) : ShareUtilRoom::takeAlone(bytes); };
    ShareUtil::PictureEncoder custom = encoder ? encoder : shareUtilTestEncoder();
    ShareUtil::PictureEncoder encode = custom;
    if (!encode) encode = [](const gfx::Image& image, float quality) { return gfx::Jpeg::encode(image, quality); };
    gfx::JpegDecodeOptions photo;
    photo.use = gfx::PictureUse::LibraryPhoto;  // the user's own picture, at most scaled down

    // The first steps' memory at once, before anything is made: the decoded picture, its redraw
    // (at factor 1 when that is not the picture itself, else at most 1/1.5) and the upright
    // copy a turned picture is encoded from.
    double width = 0, height = 0;  // in points
    int pixelWidth = 0, pixelHeight = 0;
    std::size_t decodeBytes = 0;
    bool asItIs = false;
    if (post.jpeg) {
        const auto stored = gfx::Jpeg::dimensions(*post.jpeg);
        decodeBytes = gfx::Jpeg::decodeBytes(*post.jpeg, photo);
        if (!stored || decodeBytes == 0 || decodeBytes > gfx::DecodeBudget::shared().capacity()) return std::nullopt;
        pixelWidth = stored->first;
        pixelHeight = stored->second;
        width = pixelWidth;
        height = pixelHeight;
        asItIs = gfx::Jpeg::exifOrientation(*post.jpeg) == 1;
    } else {
        if (!post.image) return std::nullopt;
        pixelWidth = post.image.pixelWidth();
        pixelHeight = post.image.pixelHeight();
        width = post.image.size().width;
        height = post.image.size().height;
        asItIs = shareUtilRedrawsAsItIs(post.image);
    }
    const bool turned = post.jpeg ? !asItIs : post.image.orientation() != gfx::ImageOrientation::Up;
    const std::size_t redrawBytes = std::max(asItIs ? 0 : shareUtilPixelBytes(width, height),
                                             shareUtilPixelBytes(width / 1.5, height / 1.5));
    const std::size_t uprightBytes = turned ? shareUtilPixelBytes(pixelWidth, pixelHeight) : 0;
    ShareUtilRoom::Hold reserved = take(decodeBytes + redrawBytes + uprightBytes);
    if (!reserved) return std::nullopt;

    PreparedPicture out;
    gfx::JpegFitResult compressed;
    {
        gfx::Image picture = post.image;
        if (post.jpeg) {
            gfx::JpegDecodeOptions within = photo;
            within.within = reserved.reservation();
            picture = gfx::Jpeg::decode(*post.jpeg, within);
            if (!picture) return std::nullopt;
        }
        asItIs = shareUtilRedrawsAsItIs(picture);

        // Size class. The tiers need it exactly only up to 8000 KB; a picture whose every
        // possible encoding stays within 500 KB needs none.
        std::vector<std::uint8_t> kept;
        // (The bound does not care which way the picture stands.)
        if (!custom && gfx::Jpeg::maxEncodedBytes(picture.pixelWidth(), picture.pixelHeight()) <
                           (kMaxSizeClass + 1) * kShareUtilKilobyte) {
            out.sizeClass = 0;
            out.sizeClassEncodes = 0;
        } else if (!custom) {
            // Unscaled, the picture's own encoding at 1.0 is the loop's first: kept when it fits.
            const std::size_t keep = asItIs ? (kMaxSizeClass + 1) * kShareUtilKilobyte - 1 : 0;
            const auto measured =
                gfx::Jpeg::measure(picture, 1.0, keep, (kShareUtilLastTierClass + 1) * kShareUtilKilobyte - 1);
            if (!measured || measured->bytes == 0) return std::nullopt;
            out.sizeClass = measured->bytes / kShareUtilKilobyte;
            kept = std::move(measured->data);
            ++out.encodes;
        } else {
            const std::size_t bytes = encode(picture, 1.0f).size();
            if (bytes == 0) return std::nullopt;
            out.sizeClass = bytes / kShareUtilKilobyte;
            ++out.encodes;
        }
        out.factor = ShareUtil::scaleFactorForSizeClass(out.sizeClass);

        gfx::JpegFitOptions fit;
        fit.fits = [](std::size_t bytes) { return bytes / kShareUtilKilobyte <= kMaxSizeClass; };
        fit.floorQuality = 0.0f;
        fit.encoder = encode;
        if (!kept.empty() && out.factor == 1) {
            // That encoding fits: the loop would stop at it.
            out.sizeClassEncodingKept = true;
            compressed.data = std::move(kept);
            compressed.encodes = 1;
            compressed.quality = 1.0f;
            compressed.fits = true;
        } else {
            const gfx::Size size = picture.size();
            // A redraw at factor 1 at scale 1 of an upright picture gives its own pixels.
            gfx::Image scaled = out.factor == 1 && asItIs
                                    ? picture
                                    : picture.scaledToSize({size.width * out.factor, size.height * out.factor}, 1);
            if (!scaled) return std::nullopt;
            picture = {};
            // Still too large at quality 0: the last encoding goes, as the service takes it.
            compressed = gfx::Jpeg::encodeToFit(scaled, fit);
            out.encodes += compressed.encodes;
        }
    }
    out.compressEncodes = compressed.encodes;
    out.quality = compressed.quality;
    out.compressedBytes = compressed.data.size();
    out.fits = compressed.fits;
    if (compressed.data.empty()) return std::nullopt;

    // The last steps' memory, reserved anew with only the compressed bytes held: the decoded
    // picture and its watermarked drawing (twice its points each way).
    reserved.release();
    const std::size_t lastDecodeBytes = gfx::Jpeg::decodeBytes(compressed.data, photo);
    const auto lastSize = gfx::Jpeg::dimensions(compressed.data);
    if (lastDecodeBytes == 0 || !lastSize || lastDecodeBytes > gfx::DecodeBudget::shared().capacity()) return std::nullopt;
    const std::size_t markBytes =
        shuiYin ? shareUtilPixelBytes(std::trunc(lastSize->first) * 2, std::trunc(lastSize->second) * 2) : 0;
    // The watermark's icon is loaded before the room is taken: its own decode may have to wait
    // for room, which must never happen while holding some.
    if (shuiYin) (void)gfx::Image::named("shuiYin@2x.png");
    reserved = take(lastDecodeBytes + markBytes);
    if (!reserved) return std::nullopt;
    gfx::JpegDecodeOptions within = photo;
    within.within = reserved.reservation();
    gfx::Image decoded = gfx::Jpeg::decode(compressed.data, within);
    compressed = {};
    if (!decoded) return std::nullopt;
    if (shuiYin) {
        decoded = Utility::addText(decoded, nickname);
        if (!decoded) return std::nullopt;
    }
    base::Log::linef("stringTemp 大小== {%g, %g}", decoded.size().width, decoded.size().height);
    out.jpeg = encode(decoded, 1.0f);
    ++out.encodes;
    if (out.jpeg.empty()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<ShareUtil::PreparedPicture> ShareUtil::preparePicture(const gfx::Image& picture, bool shuiYin,
                                                                    std::string_view nickname, const PictureEncoder& encoder) {
    return shareUtilPrepare(PostPicture{picture, nullptr}, shuiYin, nickname, encoder, nullptr);
}

std::optional<ShareUtil::PreparedPicture> ShareUtil::preparePicture(const PostPicture& picture, bool shuiYin,
                                                                    std::string_view nickname, const PictureEncoder& encoder) {
    return shareUtilPrepare(picture, shuiYin, nickname, encoder, nullptr);
}

namespace {

struct ShareUtilPreparedParts {
    std::vector<std::vector<std::uint8_t>> parts;  // in list order
    std::optional<std::size_t> failed;             // the first picture in the list that failed
};

// The pictures of a post prepared side by side, as many at once as there are cores (a post has
// nine at most), and waited for here, on the request's queue. The decode budget decides how many
// hold their pictures at once (five 12-MP photos); the others wait for room holding nothing.
// Once one fails, the pictures after it are not started: the first failure in list order is the
// one reported.
ShareUtilPreparedParts shareUtilPrepareAll(const std::vector<ShareUtil::PostPicture>& pictures, bool shuiYin,
                                           const std::string& nickname) {
    struct Batch {
        std::vector<ShareUtil::PostPicture> inputs;
        std::vector<std::vector<std::uint8_t>> parts;
        ShareUtilRoom room;
        std::atomic<std::size_t> firstFailed{std::numeric_limits<std::size_t>::max()};
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = 0;
    };
    auto batch = std::make_shared<Batch>();
    batch->inputs = pictures;
    batch->parts.resize(pictures.size());
    batch->left = pictures.size();
    const int width = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 9);
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.pictures", width);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        queue->async([batch, i, shuiYin, nickname] {
            if (i < batch->firstFailed.load()) {
                auto prepared = shareUtilPrepare(batch->inputs[i], shuiYin, nickname, {}, &batch->room);
                if (prepared) {
                    batch->parts[i] = std::move(prepared->jpeg);
                } else {
                    std::size_t seen = batch->firstFailed.load();
                    while (i < seen && !batch->firstFailed.compare_exchange_weak(seen, i)) {
                    }
                }
            }
            std::lock_guard lock(batch->mutex);
            if (--batch->left == 0) batch->done.notify_all();
        });
    }
    {
        std::unique_lock lock(batch->mutex);
        batch->done.wait(lock, [&] { return batch->left == 0; });
    }
    ShareUtilPreparedParts out;
    if (batch->firstFailed.load() < pictures.size()) {
        out.failed = batch->firstFailed.load();
        return out;
    }
    out.parts = std::move(batch->parts);
    return out;
}

}  // namespace

void ShareUtil::manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  const std::vector<gfx::Image>& picList, bool shuiYin, int64_t hdID,
                                  std::function<void(Published published)> success, Failure failure) {
    std::vector<PostPicture> pictures;
    pictures.reserve(picList.size());
    for (const auto& picture : picList) pictures.push_back({picture, nullptr});
    manyPictureUpload(description, file_count, theme_id, std::move(pictures), shuiYin, hdID, std::move(success),
                      std::move(failure));
}

void ShareUtil::manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  std::vector<PostPicture> picList, bool shuiYin, int64_t hdID,
                                  std::function<void(Published published)> success, Failure failure) {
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
                auto prepared = shareUtilPrepareAll(picList, shuiYin, nickname);
                if (prepared.failed) {
                    base::RunLoop::main().post([failure, error = shareUtilPictureError(*prepared.failed)] {
                        shareUtilFail(failure, error);
                    });
                    return;
                }
                for (std::size_t i = 0; i < prepared.parts.size(); ++i) {
                    const std::string n = std::to_string(i + 1);
                    form.addFile("uploadfile" + n, "uploadfile" + n + ".jpeg", "image/jpeg",
                                 std::string(prepared.parts[i].begin(), prepared.parts[i].end()));
                    std::vector<std::uint8_t>().swap(prepared.parts[i]);
                }
            }
            net::Request request = form.request(address);
            request.acceptContentTypes = {"text/html"};
            request.uploadProgress = [](int64_t done, int64_t expected) {
                if (expected > 0) base::Log::linef("progress updated(percentDone) : %f", double(done) / double(expected));
            };
            net::HttpClient client;
            net::sendReadingJson(client, std::move(request), "add_mult_article",
                                 [success, failure](net::Response response, net::JsonReply read) {
                                     return shareUtilReadUpload(response, read, success, failure);
                                 });
        });
}
