/*
 * Holds the process-wide Sharing, a StandInSharing made on first use unless another is installed.
 * ShareData keeps the sheet's default text and picture, plus per-platform overrides, the WeChat
 * message type and the link resource. One mutex guards all of it, so setters and content can run
 * from different threads. content merges the defaults and one platform's overrides at the moment
 * the user picks.
 */
#include "platform/ext/Sharing.h"

#include "platform/ext/Shared.h"
#include "platform/ext/StandInSharing.h"

namespace ext {

using SharingSlot = detail::SharedSlot<Sharing, StandInSharing>;

std::shared_ptr<Sharing> Sharing::shared() { return SharingSlot::get(); }
void Sharing::install(std::shared_ptr<Sharing> sharing) { SharingSlot::install(std::move(sharing)); }

void ShareData::setUrl(const std::string& platform, std::string url) {
    std::lock_guard lock(mutex_);
    // operator[] creates the platform's entry if it is missing. Its other fields stay unset, so
    // the defaults still apply to them.
    platforms_[platform].url = std::move(url);
}

void ShareData::setTitle(const std::string& platform, std::string title) {
    std::lock_guard lock(mutex_);
    platforms_[platform].title = std::move(title);
}

void ShareData::setText(const std::string& platform, std::string text) {
    std::lock_guard lock(mutex_);
    platforms_[platform].text = std::move(text);
}

void ShareData::setImage(const std::string& platform, gfx::Image image) {
    std::lock_guard lock(mutex_);
    platforms_[platform].image = std::move(image);
}

void ShareData::setWechatMessageType(int type) {
    std::lock_guard lock(mutex_);
    wechatMessageType_ = type;
}

int ShareData::wechatMessageType() const {
    std::lock_guard lock(mutex_);
    return wechatMessageType_;
}

void ShareData::setUrlResource(int kind, std::string url) {
    std::lock_guard lock(mutex_);
    urlResource_ = UrlResource{kind, std::move(url)};
}

std::optional<ShareData::UrlResource> ShareData::urlResource() const {
    std::lock_guard lock(mutex_);
    return urlResource_;
}

void ShareData::setDefaults(std::string text, gfx::Image image) {
    std::lock_guard lock(mutex_);
    defaultText_ = std::move(text);
    defaultImage_ = std::move(image);
}

// Example: defaults text "Hi" and image A, with a "sina" override of text "Yo". "sina" gets "Yo"
// and image A, while other platforms get "Hi" and A. A text override of "" still replaces the
// default because it is set, but a null override image does not. URL and title are empty unless
// overridden.
SharePlatformContent ShareData::content(const std::string& platform) const {
    std::lock_guard lock(mutex_);
    SharePlatformContent out;
    out.text = defaultText_;
    out.image = defaultImage_;
    const auto it = platforms_.find(platform);
    if (it != platforms_.end()) {
        const Override& o = it->second;
        if (o.url) {
            out.url = *o.url;
        }
        if (o.title) {
            out.title = *o.title;
        }
        if (o.text) {
            out.text = *o.text;
        }
        if (o.image && !o.image->isNull()) {
            out.image = *o.image;
        }
    }
    return out;
}

// Also puts the WeChat message type back to 0 and drops the link resource.
void ShareData::clear() {
    std::lock_guard lock(mutex_);
    defaultText_.clear();
    defaultImage_ = {};
    platforms_.clear();
    wechatMessageType_ = 0;
    urlResource_.reset();
}

}  // namespace ext
