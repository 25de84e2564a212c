#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ThemeList.h"
#include "platform/base/Error.h"
#include "platform/gfx/Image.h"

// The publishing request set. Every operation returns at once and calls at most one callback
// later, on the main thread.
class ShareUtil {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    // A JPEG encoder (picture, quality 0…1); the default is gfx::Jpeg::encode.
    using PictureEncoder = std::function<std::vector<std::uint8_t>(const gfx::Image& image, float quality)>;

    // The error domain of a post whose pictures could not be prepared (a picture that does not
    // encode or decode, or one too large to draw).
    static constexpr const char* kErrorDomain = "ShareUtil";
    enum ErrorCode { PictureNotPrepared = 1 };
    // A prepared picture's size class (whole kilobytes) is at most this.
    static constexpr std::size_t kMaxSizeClass = 500;

    // "get_theme_list", GET with no parameters, with the signed-in user's "Cookie" header: the
    // topics a post can be published into, one per object of "result" in reply order (an empty
    // or missing "result" gives an empty list). Failure: the parse error, the service's error
    // record (nothing when it has none) or the transport error.
    static void getThemeListSuccess(std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                    Failure failure);

    // "show_theme" with "value" {"theme_id":<number>}; success gets an empty list ("result" is
    // not read). Failure as for getThemeListSuccess.
    static void addThemeWithShareWays(int64_t themeId, std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                      Failure failure);

    // "save_article_record", no parameters: success gets YES only when "status" and "result"
    // are both true (a refusal answers NO through success). A reply that is not a JSON object
    // fails with nothing; a transport failure with its error.
    static void saveArticleRecordSuccess(std::function<void(bool saved)> success, Failure failure);

    // "add_mult_article": a multipart POST of "description", "file_count", "hd_id" and
    // "theme_id" (in that order, numbers as decimal text), then, unless file_count is 0, one
    // part "uploadfile<n>" ("uploadfile<n>.jpeg", "image/jpeg") per picture of picList,
    // prepared by preparePicture on the request's own queue. No Cookie header of its own: the
    // shared jar's cookies go. The reply must be "text/html" JSON: "status" true gives success
    // with what it says (Published); "status" false fails with the service's error record (nothing when
    // it has none); anything else fails with its error. A picture that cannot be prepared fails
    // with kErrorDomain before anything is sent. `success` must be given; an absent failure is
    // skipped.
    // What success gets of the reply, read on the worker that received it: the new post's id
    // ("result" as an integer) and an excerpt of the reply for the console.
    struct Published {
        int64_t articleId = 0;
        std::string excerpt;
    };
    static void manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  const std::vector<gfx::Image>& picList, bool shuiYin, int64_t hdID,
                                  std::function<void(Published published)> success, Failure failure);

    // A picture of a post as a form holds it: the picture itself, or (`jpeg` set) the JPEG a
    // merge made of it, with `image` only what the form shows of it. A JPEG is decoded once, on
    // the request's queues, for its picture's preparation only, and let go when that ends.
    struct PostPicture {
        gfx::Image image;
        std::shared_ptr<const std::vector<std::uint8_t>> jpeg;
    };
    // The same upload for pictures held so. The pictures are prepared side by side (as many at
    // once as there are cores, each holding its memory from gfx::DecodeBudget) and go in list
    // order. A picture that cannot be prepared (too large to decode, draw or
    // encode) fails with kErrorDomain / PictureNotPrepared, its number from 1 under "index" in
    // the user information; of several, the first in the list.
    static void manyPictureUpload(const std::string& description, int64_t file_count, int64_t theme_id,
                                  std::vector<PostPicture> picList, bool shuiYin, int64_t hdID,
                                  std::function<void(Published published)> success, Failure failure);

    // One picture of a post, made ready to go up.
    struct PreparedPicture {
        std::vector<std::uint8_t> jpeg;  // the part's content
        double factor = 1;               // the size tier's scale factor
        // Of the quality-1.0 encoding of the picture as given; past 8000 where counting stopped,
        // 0 when the pixel count alone showed it at most 500 (sizeClassEncodes 0).
        std::size_t sizeClass = 0;
        int sizeClassEncodes = 1;
        bool sizeClassEncodingKept = false;  // that encoding was the compression loop's first one too
        int compressEncodes = 0;         // encodes of the compression loop (the kept one included)
        int encodes = 0;                 // every encode of the preparation
        float quality = 1;               // where the loop stopped
        std::size_t compressedBytes = 0; // the loop's last encoding
        bool fits = true;                // that encoding's size class is at most kMaxSizeClass
    };
    // The picture scaled by its size tier (the size class of its quality-1.0 JPEG: over 8000 KB
    // 1/10, over 6000 1/8, over 4000 1/6, over 2000 1/4, over 1000 1/2, over 500 1/1.5, else 1),
    // compressed from quality 1.0 in 0.05 steps until its size class is at most 500 (at quality
    // 0 the last encoding is kept), decoded again, watermarked with "by <nickname>" when asked
    // (twice the pixels), and encoded at quality 1.0. Nothing when a step gives no picture.
    // `encoder` unset: the one set for testing, else gfx::Jpeg::encode. With gfx::Jpeg::encode
    // the size class costs no encode when the pixel count bounds it, and otherwise an encode
    // counted without being kept (cut short past 8000 KB), which is the loop's first encoding
    // when the picture goes unscaled. Runs on any thread; holds one picture's intermediates,
    // reserved from gfx::DecodeBudget for as long as they live (never waiting while holding some).
    static std::optional<PreparedPicture> preparePicture(const gfx::Image& picture, bool shuiYin,
                                                         std::string_view nickname, const PictureEncoder& encoder = {});
    // The same for a picture as a post holds it: a JPEG is decoded here, once.
    static std::optional<PreparedPicture> preparePicture(const PostPicture& picture, bool shuiYin,
                                                         std::string_view nickname, const PictureEncoder& encoder = {});
    // The scale factor of a size class (kilobytes).
    static double scaleFactorForSizeClass(std::size_t sizeClass);

    // Tests: replaces the picture preparation's encoder (nullptr restores it).
    static void setPictureEncoderForTesting(PictureEncoder encoder);
};
