#pragma once
#include <string>

class TapAuthor;
class PicAndNumButton;
class PicDetailAllOfScreenTap;
struct VidoraAndShareData;

// The screen that shows post rows. The row calls the first eight; the rest are the host's own
// steps of the post row actions, with do-nothing defaults here.
class ThemeDetailCellDelegate {
public:
    virtual ~ThemeDetailCellDelegate() = default;

    virtual void tapAuthorAction(TapAuthor& tap) = 0;
    virtual void topicDetailBtnAction(PicAndNumButton& sender) = 0;
    virtual void moreBtnAction(PicAndNumButton& sender) = 0;
    virtual void likeBtnAction(PicAndNumButton& sender) = 0;
    virtual void unLikeBtnAction(PicAndNumButton& sender) = 0;
    virtual void commentTopicDetail(PicAndNumButton& sender) = 0;
    virtual void shareBtnAction(PicAndNumButton& sender) = 0;
    virtual void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) = 0;

    virtual void actionSheet(long /*buttonIndex*/) {}
    virtual void friendshipEvent(VidoraAndShareData& /*post*/) {}
    virtual void alertView(long /*buttonIndex*/) {}
    virtual void alertViewConfirmEvent(long /*value*/) {}
    virtual void deleteArticleFromView() {}
    virtual bool getLoginState() { return false; }
    virtual void showNotice(const std::string& /*text*/) {}
};
