#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/TableViewCell.h"

class AttachIdButton;
class UITapGestureRecognizerForUser;
struct VidOraArticleLikeUserInfo;
namespace ui {
class ImageView;
}

// The receiver of a liker portrait's tap. Optional: a host that does not answer
// `passTrendValues` gets nothing (it is tried with dynamic_cast on `PortraitsLikeCellTrend`).
class PortraitsLikeCellDelegate {
public:
    virtual ~PortraitsLikeCellDelegate() = default;
};
class PortraitsLikeCellTrend {
public:
    virtual ~PortraitsLikeCellTrend() = default;
    virtual void passTrendValues(int64_t userId) = 0;
};

// A row of the small round portraits of a post's likers, as many as fit the width, and a button
// at the right end that the host labels and wires. Built in code; reuse id "portraitsLikeCellId".
class PortraitsLikeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "portraitsLikeCellId";

    explicit PortraitsLikeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = kReuseIdentifier);
    ~PortraitsLikeCell() override;

    // The slots for a screen width: (width - 98) / 38, never below 0.
    static long slotCount(double screenWidth);

    void setPortraits(const std::vector<std::shared_ptr<VidOraArticleLikeUserInfo>>& likers);
    void showUserCenter(UITapGestureRecognizerForUser& tap);

    // Held weakly: the host owns the table that owns this row.
    void setTrendDelegate(const std::shared_ptr<PortraitsLikeCellDelegate>& delegate) { trendDelegate_ = delegate; }
    std::shared_ptr<PortraitsLikeCellDelegate> trendDelegate() const { return trendDelegate_.lock(); }

    const std::shared_ptr<AttachIdButton>& detailLikeBtn() const { return detailLikeBtn_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& arrayPortraits() const { return arrayPortraits_; }
    const std::shared_ptr<ui::View>& boundView() const { return boundView_; }
    const std::shared_ptr<ui::View>& backView() const { return backView_; }

    const char* typeName() const override { return "PortraitsLikeCell"; }

private:
    std::shared_ptr<ui::View> boundView_;
    std::shared_ptr<ui::View> backView_;
    std::vector<std::shared_ptr<ui::ImageView>> arrayPortraits_;
    std::shared_ptr<AttachIdButton> detailLikeBtn_;
    std::weak_ptr<PortraitsLikeCellDelegate> trendDelegate_;
};
