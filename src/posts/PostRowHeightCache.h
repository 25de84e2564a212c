#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

struct VidoraAndShareData;

// Post row heights remembered by screen width and the fields the height rule reads, so a
// table asking for every row at every load measures each post once; an edited post or another
// width is worked out again. Main thread only.
class PostRowHeightCache {
public:
    static PostRowHeightCache& shared();

    double height(const VidoraAndShareData& data);
    // How many heights were worked out (not answered from memory).
    std::size_t measurements() const { return measurements_; }
    void clear();

    // The screen width and every field the rule reads, as one text.
    static std::string signature(const VidoraAndShareData& data, double screenWidth);

private:
    static constexpr std::size_t kMaxEntries = 4096;
    std::unordered_map<std::string, double> heights_;
    std::size_t measurements_ = 0;
};
