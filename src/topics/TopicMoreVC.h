#pragma once
#include <memory>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the topic menu (interface file "TopicMoreCell", reuse id "topicMoreCellId").
class TopicMoreCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "topicMoreCellId";
    TopicMoreCell();

    std::shared_ptr<ui::ImageView> moreImageVIew;
    std::shared_ptr<ui::Label> moreContent;
    std::shared_ptr<ui::ImageView> cellLine;

    void layoutSubviews() override;
    const char* typeName() const override { return "TopicMoreCell"; }
};

// The small drop-down under a topic page's share control: "分享" shares the topic's web page
// to the social platforms, "申请管理员" opens the page on becoming a topic administrator. The
// topic page owns it as a child, places it and hands it the topic before each showing.
class TopicMoreVC : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public ext::ShareDelegate {
public:
    static constexpr double kRowHeight = 40;
    // The account the Weibo text names.
    static constexpr const char* kWeiboAccount = "@Zingbo漫画APP";
    static constexpr const char* kSlogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";

    TopicMoreVC();

    std::shared_ptr<HuaTiShouYeCellData> huaTiData;
    const std::vector<std::string>& contentArray() const { return contentArray_; }
    const std::shared_ptr<ui::TableView>& topicMoreTableView() const { return topicMoreTableView_; }

    // "%@/share/theme.html?theme_id=%@" with the service's host and the topic id (encoded as a
    // query value, so an id that came with a push cannot add parameters).
    std::string shareLink() const;
    void share();
    void applyForAdministrator();

    void viewDidLoad() override;
    const char* typeName() const override { return "TopicMoreVC"; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ui::TableView> topicMoreTableView_;
    std::vector<std::string> contentArray_;
};
