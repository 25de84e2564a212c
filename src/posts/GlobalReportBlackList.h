#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VidoraAndShareData;

// Ids of the posts reported from this device while nobody was signed in, the last five at
// most, for this run only; the post lists leave them out while nobody is signed in.
class GlobalReportBlackList {
public:
    static constexpr size_t kMaxEntries = 5;

    static GlobalReportBlackList& sharedObject();

    // Appended even when already stored; the oldest entry goes past five.
    void addArticleID(const std::string& articleId);
    const std::vector<std::string>& getList() const { return arrayList_; }
    const std::vector<std::string>& arrayList() const { return arrayList_; }
    void setArrayList(std::vector<std::string> list) { arrayList_ = std::move(list); }

    // A stored entry's integer value equals the post's id.
    bool contains(int64_t articleId) const;
    // The filter step of the lists: every post while somebody is signed in, else the ones
    // not stored here, in order.
    static std::vector<std::shared_ptr<VidoraAndShareData>> filter(
        const std::vector<std::shared_ptr<VidoraAndShareData>>& loaded, bool signedIn);

private:
    std::vector<std::string> arrayList_;
};
