#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"

namespace ui {
class View;
}

namespace ext {

// The sharing component's platform names.
inline constexpr const char* kShareWechatSession = "wxsession";
inline constexpr const char* kShareWechatTimeline = "wxtimeline";
inline constexpr const char* kShareSina = "sina";
inline constexpr const char* kShareQzone = "qzone";
inline constexpr const char* kShareQQ = "qq";

// Response codes of a finished share.
inline constexpr int kShareResponseSuccess = 200;
inline constexpr int kShareResponseFailed = 510;  // also: no sharing on this system
inline constexpr int kShareResponseCancelled = 5010;

// Where the finish toast shows.
inline constexpr int kShareToastTop = 1000001;
inline constexpr int kShareToastBottom = 1000002;
inline constexpr int kShareToastCenter = 1000003;

// WeChat message types.
inline constexpr int kShareWechatMessageText = 1;
inline constexpr int kShareWechatMessageImage = 2;
inline constexpr int kShareWechatMessageWeb = 4;

struct ShareResponse {
    int responseCode = 0;
    std::string platform;
    std::string message;
};

class ShareDelegate {
public:
    virtual ~ShareDelegate() = default;
    // A share ended (the user picked a platform and it answered).
    virtual void didFinishGetUMSocialDataInViewController(const ShareResponse& response) {}
    // The sheet went away (after a share or a cancel).
    virtual void didCloseUIViewController() {}
};

// What one platform is sent.
struct SharePlatformContent {
    std::string url;
    std::string title;
    std::string text;
    gfx::Image image;
};

// The share contents of the sheet on screen: the sheet's text and picture for every platform,
// overridden per platform by what the screen sets. Screens set it right after presenting and
// again when a picture fetch lands, from any thread; the sheet reads it when the user picks.
class ShareData {
public:
    void setUrl(const std::string& platform, std::string url);
    void setTitle(const std::string& platform, std::string title);
    void setText(const std::string& platform, std::string text);
    void setImage(const std::string& platform, gfx::Image image);
    void setWechatMessageType(int type);
    int wechatMessageType() const;
    // The link resource: its kind (1 a picture) and address.
    void setUrlResource(int kind, std::string url);
    struct UrlResource {
        int kind = 0;
        std::string url;
    };
    std::optional<UrlResource> urlResource() const;

    // The sheet's own text and picture, the fallback of every platform.
    void setDefaults(std::string text, gfx::Image image);
    SharePlatformContent content(const std::string& platform) const;
    // Forgets everything (a new sheet starts from its own text and picture).
    void clear();

private:
    struct Override {
        std::optional<std::string> url, title, text;
        std::optional<gfx::Image> image;
    };
    mutable std::mutex mutex_;
    std::string defaultText_;
    gfx::Image defaultImage_;
    std::map<std::string, Override, std::less<>> platforms_;
    int wechatMessageType_ = 0;
    std::optional<UrlResource> urlResource_;
};

enum class ShareSheetStyle { List, Icons };

struct ShareSheetRequest {
    std::string appKey;
    std::string shareText;
    gfx::Image shareImage;
    std::string shareImageName;  // for the record: "58.png", "icon.png"
    std::vector<std::string> platforms;
    std::weak_ptr<ShareDelegate> delegate;
    bool hasDelegate = false;
};

// The social-sharing component.
class Sharing {
public:
    virtual ~Sharing() = default;
    static std::shared_ptr<Sharing> shared();
    static void install(std::shared_ptr<Sharing> sharing);

    // ---- start-up
    virtual void setAppKey(const std::string& appKey) = 0;
    virtual void setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url) = 0;
    virtual void setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url) = 0;
    virtual void openNewSinaSSOWithRedirectURL(const std::string& redirectURL) = 0;
    // The return address of its scheme ("sina." + its key); true when it was one of its own.
    virtual bool handleOpenURL(const std::string& url) = 0;

    // ---- sharing
    // The sheet over `host`'s window (the key window when null), platforms in the given order.
    virtual void presentSnsController(ui::View* host, const ShareSheetRequest& request) = 0;
    // The icon-grid variant.
    virtual void presentSnsIconSheetView(ui::View* host, const ShareSheetRequest& request) = 0;
    virtual void setFinishToast(bool shown, int position) = 0;
    virtual ShareData& data() = 0;
};

}  // namespace ext
