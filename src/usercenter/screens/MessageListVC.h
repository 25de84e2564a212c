#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewController.h"

struct PersonMessageCountData;
class UITapGestureRecognizerForUser;
namespace ui {
class ImageView;
class Label;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// The message centre, root of the messages tab ("Main" / "MessageListVC") and pushed by the own
// centre ("Main" / "messageListVC"): the notices about the signed-in user's posts, newest first,
// paged by message id (one page on its way at a time; a pull-down supersedes what was loading).
// Its table header opens the new fans list and carries their count.
class MessageListVC : public ui::TableViewController,
                      public ui::GestureRecognizerDelegate,
                      public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "MessageListVC";
    static constexpr const char* kPushedIdentifier = "messageListVC";
    static constexpr double kHeaderHeight = 66.24;

    MessageListVC();
    ~MessageListVC() override;

    // ---- state
    std::vector<std::shared_ptr<PersonMessageCountData>> messageArr;
    int64_t message_id = 0;
    int64_t mPullType = 1;
    bool isFirst = true;
    bool bRefresh = false;
    std::shared_ptr<ui::View> bannerHeaderView;
    std::shared_ptr<ui::Label> fansCounts;
    std::shared_ptr<ui::ImageView> imgBackgroud;
    // Set by the own centre; the list always follows the signed-in user.
    int64_t user_id = 0;
    bool setValueForKey(const std::string& key, const std::any& value) override;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Asks the page after `messageId` (0: the newest) for `ticket`.
    void getListFromNet(int64_t messageId, const ui::ListPaging::Ticket& ticket);
    void refreshPullDown();
    void refreshPullUp();
    void redMindCounts();
    // The notice text with each "[kind,code]" emoji shown as "[name]". The emoji parser answers
    // on a later turn, so the text comes to `done`, not as the result.
    static void parseMessageContent(const std::string& text, std::function<void(std::string)> done);
    void showFansList();
    void showUserCenter(UITapGestureRecognizerForUser& recognizer);
    void clickRefresh();
    void receiveMessage(const base::Notification& notification);
    void refreshVC(const base::Notification& notification);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    // The displayable text of each notice's comment once the parser has answered, by message id.
    std::string displayTextFor(const PersonMessageCountData& notice) const;

    const char* typeName() const override { return "MessageListVC"; }

private:
    std::shared_ptr<MessageListVC> self();
    // The control that started `ticket` stops.
    void stopRefreshControl(const ui::ListPaging::Ticket& ticket);
    void showNotice(const std::string& text);
    void textArrived(int64_t messageId, const std::string& content, std::string text);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    // Tickets for one request at a time and a pull-down's precedence; the cursor is message_id.
    ui::ListPaging paging_;
    std::vector<base::ObserverToken> observers_;
    // Comment texts by message id: the content asked about and, once the parser answered, its
    // displayable form.
    struct ParsedText {
        std::string content;
        std::optional<std::string> text;
    };
    std::map<int64_t, ParsedText> parsed_;
};
