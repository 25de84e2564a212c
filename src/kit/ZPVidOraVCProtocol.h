#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct Result;
struct ZPCartoonGroup;

// What a first-generation post feed asks of the container that holds it: every screen it
// opens goes through here (the feeds open nothing themselves). Every operation is required
// of an adopting container; the feeds hold it weakly, and an unset (or gone) container makes
// the requests no-ops (see zp_vidora_vc below).
class ZPVidOraVCProtocol {
public:
    virtual ~ZPVidOraVCProtocol() = default;
    // The post's detail screen.
    virtual void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) = 0;
    // The topic of the post (its theme_id).
    virtual void jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) = 0;
    // A topic entry whose xx_id is the topic id.
    virtual void jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) = 0;
    // The comic group's reader.
    virtual void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>& cartoon) = 0;
    // A daily check-in reminder.
    virtual void tipShowWithStr(const std::string& text, int32_t order) = 0;
};

namespace zp_vidora_vc {

// Each runs the request when the container is still there; false (and nothing) otherwise.
inline bool jumpListDetailWithVidOraData(const std::weak_ptr<ZPVidOraVCProtocol>& delegate,
                                         const std::shared_ptr<Result>& vidOra) {
    auto receiver = delegate.lock();
    if (receiver) receiver->jumpListDetailWithVidOraData(vidOra);
    return receiver != nullptr;
}
inline bool jumpToTopicWithVidOraData(const std::weak_ptr<ZPVidOraVCProtocol>& delegate,
                                      const std::shared_ptr<Result>& vidOra) {
    auto receiver = delegate.lock();
    if (receiver) receiver->jumpToTopicWithVidOraData(vidOra);
    return receiver != nullptr;
}
inline bool jumpToTopicWithThemeData(const std::weak_ptr<ZPVidOraVCProtocol>& delegate,
                                     const std::shared_ptr<Result>& theme) {
    auto receiver = delegate.lock();
    if (receiver) receiver->jumpToTopicWithThemeData(theme);
    return receiver != nullptr;
}
inline bool jumpToCartoonWithCartoon(const std::weak_ptr<ZPVidOraVCProtocol>& delegate,
                                     const std::shared_ptr<ZPCartoonGroup>& cartoon) {
    auto receiver = delegate.lock();
    if (receiver) receiver->jumpToCartoonWithCartoon(cartoon);
    return receiver != nullptr;
}
inline bool tipShowWithStr(const std::weak_ptr<ZPVidOraVCProtocol>& delegate, const std::string& text, int32_t order) {
    auto receiver = delegate.lock();
    if (receiver) receiver->tipShowWithStr(text, order);
    return receiver != nullptr;
}

}  // namespace zp_vidora_vc
