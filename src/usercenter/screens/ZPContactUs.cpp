/*
 * The feedback form. viewDidLoad builds the labels, the optional contact field, the message view
 * and the submit button, and registers the controller as the delegate of both inputs. Submitting
 * checks the message and posts "post_feedback" under a progress overlay. On "YES" it thanks the
 * user, tells myDelegate and pops itself a second later. Any other answer or an error only changes
 * the overlay to a notice and leaves the form open. While an input is focused, shiftFor moves the
 * whole view up if the input would sit under a keyboard of kKeyboardHeight. It records the shift
 * in actualOffset, and viewFrameRestore puts the view back when editing ends.
 */
#include "usercenter/screens/ZPContactUs.h"

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "service/ZPNetUtil.h"

ZPContactUs::ZPContactUs() { setTitle("联系我们"); }

ZPContactUs::~ZPContactUs() = default;

std::shared_ptr<ZPContactUs> ZPContactUs::self() { return std::static_pointer_cast<ZPContactUs>(shared_from_this()); }

void ZPContactUs::viewDidLoad() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(true);
    }
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    myIntroduceUpLab = std::make_shared<ui::Label>(gfx::Rect(30, 84, width - 60, 40));
    myIntroduceUpLab->setText("您的意见和建议是我们前进的动力");
    myIntroduceUpLab->setFont(gfx::Font::system(15));
    view()->addSubview(myIntroduceUpLab);
    myIntroduceDownLab = std::make_shared<ui::Label>(gfx::Rect(30, 130, width - 60, 20));
    myIntroduceDownLab->setText("留下联系方式，方便我们回复您");
    myIntroduceDownLab->setFont(gfx::Font::system(13));
    myIntroduceDownLab->setTextColor(colorWithHex(0x797979));
    view()->addSubview(myIntroduceDownLab);
    myContactInfoTF = std::make_shared<ui::TextField>(gfx::Rect(30, 160, width - 60, 36));
    myContactInfoTF->setPlaceholder("手机号或邮箱（选填）");
    myContactInfoTF->setBackgroundColor(gfx::Color::white());
    view()->addSubview(myContactInfoTF);
    myLeaveLab = std::make_shared<ui::Label>(gfx::Rect(30, 295, width - 60, 20));
    myLeaveLab->setText("留言");
    myLeaveLab->setFont(gfx::Font::system(15));
    view()->addSubview(myLeaveLab);

    // Below 568 pt the message fills what the keyboard and bars leave.
    const double messageHeight = height > 568 ? 200 : static_cast<double>(static_cast<float>(height - 325)) - 30 - 44 - 20;
    messageTV = std::make_shared<ui::TextView>(gfx::Rect(30, 325, width - 60, messageHeight));
    messageTV->layer()->setBorderColor(gfx::Color::gray());
    messageTV->layer()->setBorderWidth(0.3);
    messageTV->layer()->setCornerRadius(5);
    view()->addSubview(messageTV);
    // Both delegates are weak pointers made from self(), so the inputs do not keep the controller
    // alive.
    messageTV->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self()));
    myContactInfoTF->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));

    // Placed 8 pt below the message view's bottom, so it moves with the height chosen above.
    submitButton = std::make_shared<ui::Button>(gfx::Rect(width / 2 - 100, messageTV->frame().maxY() + 8, 200, 30));
    submitButton->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    submitButton->setTitle("确认提交", ui::ControlStateNormal);
    submitButton->setTintColor(gfx::Color::white());
    submitButton->layer()->setCornerRadius(5);
    auto weak = std::weak_ptr<ZPContactUs>(self());
    submitButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickFeedBcak();
    }, "clickFeedBcak:");
    view()->addSubview(submitButton);
}

void ZPContactUs::clickFeedBcak() {
    const std::string message = messageTV->text();
    // A message that base::isBlank rejects gets a 1-second toast and nothing is sent.
    if (base::isBlank(message)) {
        TimedTextHUD::show(view().get(), "请填写留言信息", 1.0);
        return;
    }
    const std::string contact = myContactInfoTF->text();
    // An empty contact field is sent as no value, which keeps the contact optional.
    auto params = ZPNetUtil::feedbackParam(contact.empty() ? std::nullopt : std::optional<std::string>(contact), message);
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ZPContactUs>(self());
    // Turns the same overlay into a text notice, shows it at once and hides it after 0.8 s. It
    // removes itself from its superview when hidden. The form stays on screen.
    auto refused = [hud] {
        hud->setMode(ui::ProgressHUDMode::Text);
        hud->setLabelText("感谢您的帮助");
        hud->show(false);
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(true, 0.8);
    };
    ZPNetUtil::postFeedBackByApi(
        "post_feedback", params,
        [weak, hud, refused](std::optional<std::string> answer) {
            auto vc = weak.lock();
            if (!vc) return;
            // The optional answer matches only the exact string "YES". A missing answer and every
            // other string take the refusal path.
            if (answer != "YES") {
                refused();
                return;
            }
            // The spinner is hidden at once before the overlay is switched to text and shown
            // again.
            hud->hide(false);
            hud->setMode(ui::ProgressHUDMode::Text);
            hud->setLabelText("感谢您的建议");
            hud->show(false);
            hud->setRemoveFromSuperViewOnHide(true);
            hud->hide(true, 0.8);
            // The pop comes 1.0 s later, after the 0.8 s notice has started to fade. If the form
            // has already gone, the weak pointer makes it a no-op.
            base::RunLoop::main().after(1.0, [weak] {
                if (auto form = weak.lock()) form->finish();
            });
            // The delegate is told straight away, before the delayed pop.
            if (auto delegate = vc->myDelegate.lock()) delegate->tipUserFeedbackSuccess();
        },
        // Without any reply the overlay ends as a refusal does, so the form can be used again.
        [weak, refused](const base::Error&) {
            if (weak.lock()) refused();
        });
}

void ZPContactUs::finish() {
    // Pops only when this controller is on the navigation stack, so a second call does nothing.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void ZPContactUs::shiftFor(const gfx::Rect& inputFrame) {
    // Worked example with a 568-pt view: limit = 568 - 216 = 352. The message view at y 325 with
    // height 149 ends at 474, so actualOffset = 122 and the view moves to y = -49 - 122 = -171.
    // The contact field ends at 196 ≤ 352, so it causes no shift.
    const float bottom = static_cast<float>(inputFrame.y() + inputFrame.height());
    const double limit = view()->frame().height() - kKeyboardHeight;
    if (bottom <= limit) return;
    actualOffset = bottom - static_cast<float>(limit);
    auto target = view();
    const gfx::Rect frame = target->frame();
    const double y = -49 - actualOffset;
    ui::View::animate(0.25, [target, frame, y] { target->setFrame(gfx::Rect(0, y, frame.width(), frame.height())); });
}

void ZPContactUs::viewFrameRestore() {
    // Does nothing when no shift is recorded, so the repeated calls from the end-editing and
    // Return paths are harmless.
    if (actualOffset == 0) return;
    auto target = view();
    const gfx::Rect frame = target->frame();
    ui::View::animate(0.25, [target, frame] { target->setFrame(gfx::Rect(0, 0, frame.width(), frame.height())); });
    // Cleared at once, while the 0.25 s animation is still running.
    actualOffset = 0;
}

// Used by the Done bar item: ends message editing, restores the view and removes the Done item
// itself.
void ZPContactUs::leaveEditMode() {
    messageTV->resignFirstResponder();
    viewFrameRestore();
    navigationItem().setRightBarButtonItem(nullptr);
}

// Return in the contact field moves focus to the message view.
void ZPContactUs::myTelEndEdit() { messageTV->becomeFirstResponder(); }

// A touch outside the inputs dismisses both keyboards and removes the Done item.
void ZPContactUs::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    myContactInfoTF->resignFirstResponder();
    messageTV->resignFirstResponder();
    navigationItem().setRightBarButtonItem(nullptr);
}

void ZPContactUs::textFieldDidBeginEditing(ui::TextField& textField) {
    // Shows "Next" on the field's keyboard, matching textFieldShouldReturn, which moves on to the
    // message.
    textField.setReturnKeyType(ui::ReturnKeyType::Next);
    shiftFor(textField.frame());
}

void ZPContactUs::textFieldDidEndEditing(ui::TextField&) { viewFrameRestore(); }

bool ZPContactUs::textFieldShouldReturn(ui::TextField&) {
    myTelEndEdit();
    return true;
}

bool ZPContactUs::textViewShouldBeginEditing(ui::TextView& textView) {
    textView.setReturnKeyType(ui::ReturnKeyType::Done);
    return true;
}

void ZPContactUs::textViewDidBeginEditing(ui::TextView& textView) {
    textView.setReturnKeyType(ui::ReturnKeyType::Done);
    auto weak = std::weak_ptr<ZPContactUs>(self());
    // The Done item exists only while the message is being edited. leaveEditMode and touchesBegan
    // remove it again.
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
            if (auto vc = weak.lock()) vc->leaveEditMode();
        }));
    shiftFor(textView.frame());
}

void ZPContactUs::textViewDidEndEditing(ui::TextView&) { viewFrameRestore(); }

bool ZPContactUs::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange, const std::string& replacement) {
    // Only a replacement that is exactly one newline, the Return key, ends editing. Returning
    // false keeps that newline out of the text. Pasted text that contains a newline among other
    // characters is accepted as it is.
    if (replacement == "\n") {
        textView.resignFirstResponder();
        viewFrameRestore();
        return false;
    }
    return true;
}
