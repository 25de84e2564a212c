#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

class CycleScrollView;
struct JingXuanTuiJianBannerData;

// What hears a banner tap: the banner's position in the list.
class JingXuanTuiJianCellDelegate {
public:
    virtual ~JingXuanTuiJianCellDelegate() = default;
    virtual void JingXuanTuiJianCellClicked(int64_t index) = 0;
};

// The recommended feed's banner row: the kit's carousel (6.18 s per turn, endless), its title
// strip hidden and its dots moved to the lower right corner, one picture per banner.
class JingXuanTuiJianBannerTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JingXuanTuiJianBannerTableViewCell";
    static constexpr double kTurnSeconds = 6.18;

    explicit JingXuanTuiJianBannerTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                const std::string& reuseIdentifier = kReuseIdentifier);
    ~JingXuanTuiJianBannerTableViewCell() override;

    // Screen width / 2.5.
    static float getHeight();

    // The carousel shows the banners' pictures in list order (made again when they change).
    void updateBanner(const std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>& banners);

    std::weak_ptr<JingXuanTuiJianCellDelegate> delegate;
    const std::shared_ptr<CycleScrollView>& carousel() const { return carousel_; }
    const std::vector<std::string>& pictureAddresses() const { return addresses_; }

    const char* typeName() const override { return "JingXuanTuiJianBannerTableViewCell"; }

private:
    std::shared_ptr<CycleScrollView> carousel_;
    std::vector<std::string> addresses_;
};
