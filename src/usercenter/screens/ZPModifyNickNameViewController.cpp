/*
 * The nickname editor: a field prefilled with the current nickname, a "提交" bar button that checks
 * the entry and sends it to the service, and a per-keystroke length limit.
 * shouldChangeCharactersInRange caps the count of non-white-space UTF-16 units at kMaxLength.
 * commitNickName rejects an unchanged or too short entry and sends the entry with white space
 * removed. renameAnswered reads the service reply and, on success, tells the delegate before
 * showing the notice. Network and bar-button callbacks hold the editor weakly, so an answer that
 * arrives after the editor is gone does nothing.
 */
#include "usercenter/screens/ZPModifyNickNameViewController.h"

#include <nlohmann/json.hpp>

#include "kit/TimedTextHUD.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "service/ZpApiUtil.h"

ZPModifyNickNameViewController::ZPModifyNickNameViewController() { setTitle("修改昵称"); }

ZPModifyNickNameViewController::~ZPModifyNickNameViewController() = default;

std::string ZPModifyNickNameViewController::removeSpace(const std::string& text) {
    // Every white-space character, full-width spaces of Chinese input included: a nickname
    // typed as blanks is no nickname.
    return base::removeWhitespace(text);
}

void ZPModifyNickNameViewController::viewDidLoad() {
    const double width = view()->bounds().width();
    view()->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    nickNameTextField = std::make_shared<ui::TextField>(gfx::Rect(0, 84, width, 44));
    nickNameTextField->setBackgroundColor(gfx::Color::white());
    // shared_from_this needs the editor to be owned by a shared_ptr before viewDidLoad runs; the
    // field gets only a weak delegate reference, so it does not keep the editor alive.
    auto self = std::static_pointer_cast<ZPModifyNickNameViewController>(shared_from_this());
    nickNameTextField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    auto padding = std::make_shared<ui::View>(gfx::Rect(0, 0, 12, 44));
    padding->setBackgroundColor(nickNameTextField->backgroundColor());
    nickNameTextField->setLeftView(padding);
    nickNameTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    // Prefilled with the current nickname, which commitNickName compares against to detect that
    // nothing changed.
    nickNameTextField->setText(nickName);
    view()->addSubview(nickNameTextField);
    auto weak = std::weak_ptr<ZPModifyNickNameViewController>(self);
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>("提交", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto vc = weak.lock()) vc->commitNickName();
    }));
}

void ZPModifyNickNameViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The bar's item below this editor (the opener's) carries the back title.
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // Starts at 1 because the screen at index 0 has no screen below it to carry the back title.
    for (size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != this) continue;
        stack[i - 1]->navigationItem().setBackBarButtonItem(
            std::make_shared<ui::BarButtonItem>("返回", ui::BarButtonItemStyle::Plain, nullptr));
        nav->navigationBar()->reloadItems();
        return;
    }
}

bool ZPModifyNickNameViewController::shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange range,
                                                                   const std::string& replacement) {
    const std::string& present = textField.text();
    // A range that reaches past the end of the current text, counted in UTF-16 units, is refused
    // outright.
    if (range.location + range.length > base::utf16Length(present)) return false;
    // The space-free current length, minus the replaced span, plus the insertion. For example, "ab
    // c" counts 3; selecting "c" (length 1) and typing "xyz" gives 3 − 1 + 3 = 5, which is at most
    // 8, so the edit is accepted.
    const auto counted = static_cast<int64_t>(base::utf16Length(removeSpace(present))) -
                         static_cast<int64_t>(range.length) + static_cast<int64_t>(base::utf16Length(replacement));
    return counted <= static_cast<int64_t>(kMaxLength);
}

void ZPModifyNickNameViewController::notice(const std::string& text) {
    // On the window, so the acceptance stays readable while this editor is popped.
    ui::Window* window = ui::Window::keyWindow();
    TimedTextHUD::show(window ? static_cast<ui::View*>(window) : view().get(), text, kNoticeSeconds);
}

void ZPModifyNickNameViewController::commitNickName() {
    const std::string typed = nickNameTextField->text();
    // The raw field text is compared, so adding only a space still counts as a change and reaches
    // the length check.
    if (typed == nickName) {
        base::Log::line("没有修改昵称");
        notice("你还没有修改昵称");
        return;
    }
    const std::string bare = removeSpace(typed);
    // The length is taken after white space is removed, so "a b" counts 2 and passes, while " a "
    // counts 1 and is refused.
    if (base::utf16Length(bare) < 2) {
        notice("您输入的昵称太短");
        return;
    }
    base::Log::line("昵称已经修改");
    base::Log::line("发送网络请求");
    auto weak = std::weak_ptr<ZPModifyNickNameViewController>(
        std::static_pointer_cast<ZPModifyNickNameViewController>(shared_from_this()));
    // The service receives the space-free text, not the field's text as typed.
    ZpApiUtil::renameWithNewNickName(
        bare,
        [weak](NicknameChangeReply reply) {
            if (auto vc = weak.lock()) vc->renameAnswered(reply);
        },
        [weak](const base::Error& error) {
            base::Log::line("昵称修改失败 " + error.description());
            if (auto vc = weak.lock()) vc->notice("网络连接失败");
        });
}

void ZPModifyNickNameViewController::renameAnswered(const NicknameChangeReply& reply) {
    // An unanswered reply ends silently, with no notice.
    if (!reply.answered) return;
    // A status other than 1 gets the generic failure text; the service's own message is shown only
    // for a result whose status is not 1.
    if (reply.status != 1) {
        notice("修改失败");
        return;
    }
    // Status 1 with no result shows nothing.
    if (!reply.hasResult) return;
    base::Log::line("修改结果" + reply.resultExcerpt);
    if (reply.resultStatus == 1) {
        base::Log::line("修改昵称成功");
        // Holds the editor alive through closeModifyVC, which pops it, so the notice afterwards
        // can still fall back to this editor's view.
        auto keep = shared_from_this();
        if (auto d = delegate.lock()) d->closeModifyVC(*this);
        notice("修改成功~");
        return;
    }
    notice(reply.resultMessage);
}
