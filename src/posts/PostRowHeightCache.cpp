/*
 * Answers post row heights from a map keyed by a text signature of the screen width and the fields
 * the height rule reads. On a miss it measures through ThemeDetailCell and counts the measurement.
 */
#include "posts/PostRowHeightCache.h"

#include "model/VidoraAndShareData.h"
#include "platform/ui/Device.h"
#include "posts/ThemeDetailCell.h"

PostRowHeightCache& PostRowHeightCache::shared() {
    static PostRowHeightCache cache;
    return cache;
}

std::string PostRowHeightCache::signature(const VidoraAndShareData& d, double w) {
    std::string s = std::to_string(w) + '|' + std::to_string(d.type) + '|' + std::to_string(d.file_count) + '|';
    if (!d.picList.empty() && d.picList.front()) s += std::to_string(d.picList.front()->overSize);
    s += '|' + std::to_string(d.picList.size()) + '|';
    s += d.isTopic ? '1' : '0';
    s += d.isComment ? '1' : '0';
    s += d.name && !d.name->empty() ? '1' : '0';
    // Texts last, each with its length first so that no two field sets read the same.
    auto add = [&s](const std::optional<std::string>& t) {
        // An absent text writes "-" and an empty one "0:", so the two get different keys; a
        // present "ab" writes "2:ab".
        s += '|' + (t ? std::to_string(t->size()) + ':' + *t : std::string("-"));
    };
    add(d.description_art);
    add(d.nickName);
    add(d.content);
    return s;
}

double PostRowHeightCache::height(const VidoraAndShareData& data) {
    const std::string key = signature(data, ui::Device::screenSize().width);
    if (auto it = heights_.find(key); it != heights_.end()) return it->second;
    const double h = ThemeDetailCell::getCellHeight(nullptr, data);
    ++measurements_;
    // At 4096 entries the whole map is dropped, not a single entry, and it refills as rows are
    // asked for again.
    if (heights_.size() >= kMaxEntries) heights_.clear();
    heights_.emplace(key, h);
    return h;
}

void PostRowHeightCache::clear() {
    heights_.clear();
    measurements_ = 0;
}
