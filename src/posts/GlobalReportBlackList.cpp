/*
 * Keeps one process-wide list of reported post ids. The list is created on first use, emptied by
 * the base reset hooks and capped at five by dropping the oldest. filter uses it to hide those
 * posts from a viewer who is not signed in.
 */
#include "posts/GlobalReportBlackList.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "model/VidoraAndShareData.h"
#include "platform/base/ResetHooks.h"

namespace {

GlobalReportBlackList*& reportListInstance() {
    static GlobalReportBlackList* instance = nullptr;
    return instance;
}

}  // namespace

GlobalReportBlackList& GlobalReportBlackList::sharedObject() {
    static std::once_flag made;
    std::call_once(made, [] {
        reportListInstance() = new GlobalReportBlackList();
        // The hook is registered once, inside call_once; a reset empties the list but keeps the
        // instance.
        base::addResetHook([] { reportListInstance()->arrayList_.clear(); });
    });
    return *reportListInstance();
}

void GlobalReportBlackList::addArticleID(const std::string& articleId) {
    arrayList_.push_back(articleId);
    while (arrayList_.size() > kMaxEntries) arrayList_.erase(arrayList_.begin());
}

bool GlobalReportBlackList::contains(int64_t articleId) const {
    for (const auto& entry : arrayList_) {
        // Entries are text: "42" matches 42, and an entry that does not parse reads as 0.
        if (std::strtoll(entry.c_str(), nullptr, 10) == articleId) return true;
    }
    return false;
}

std::vector<std::shared_ptr<VidoraAndShareData>> GlobalReportBlackList::filter(
    const std::vector<std::shared_ptr<VidoraAndShareData>>& loaded, bool signedIn) {
    // While signed in, the list comes back untouched, null entries included.
    if (signedIn) return loaded;
    const auto& list = sharedObject();
    std::vector<std::shared_ptr<VidoraAndShareData>> shown;
    for (const auto& post : loaded) {
        if (post && !list.contains(post->article_id)) shown.push_back(post);
    }
    return shown;
}
