/*
 * Full-screen comment editor. A CommentTextView sits in a bottom toolbar that rises with the
 * keyboard, and the face button switches to the shared emoji keyboard. shouldChangeTextInRange
 * refuses insertions once the markup reaches kLengthLimit and records where each allowed edit
 * lands; textViewDidChange then redraws codes as emoji around that spot. Sending trims the text,
 * rejects an empty or over-long comment with a short notice, converts it with getSendStringFrom,
 * hands it to the delegate and pops the editor. viewDidLoad creates every view, so it must run
 * before any other member touches them.
 */
#include "posts/VidOraCommentEditViewController.h"

#include "kit/TimedTextHUD.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiKeyboard.h"
#include "platform/ext/EmojiText.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "posts/CommentTextView.h"

namespace {

constexpr const char* kEmptyComment = "评论不能为空";
constexpr const char* kTooLong = "评论内容不得超过512个字";

std::shared_ptr<ui::Button> editorBarButton(const char* title, const gfx::Color& color) {
    // One 54 by 24 button shape serves both navigation bar items.
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 54, 24));
    b->setTitle(std::string(title), ui::ControlStateNormal);
    b->setTitleColor(color, ui::ControlStateNormal);
    b->titleLabel()->setFont(gfx::Font::system(15));
    return b;
}

// Whether the markup of a field's text (its display or plain form) reaches `limit` UTF-16
// units, reading only as far as that takes. Every character but BEL writes at least its own
// units of markup, less two for each code read as an emoji of neither kind (its brackets go),
// and a text reads at most kMaxEmojiCodes codes: past limit + 2 × kMaxEmojiCodes such units the
// markup reaches the limit whatever follows, and a shorter text is converted to be sure.
bool commentMarkupReaches(std::string_view text, size_t limit) {
    // Past `enough` units the markup cannot fall under the limit, so the scan stops early and a
    // long text is never converted in full.
    const size_t enough = limit + 2 * ext::kMaxEmojiCodes;
    std::string kept;
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // BEL is left out of both the count and the kept text, just as getSendStringFrom drops it.
        if (c == '\a') {
            ++i;
            continue;
        }
        // The UTF-8 lead byte gives the sequence length: one byte below 0x80, two below 0xE0,
        // three below 0xF0, otherwise four. The min keeps a sequence that is cut off at the end
        // inside the text.
        const size_t n = std::min(text.size() - i, size_t{c < 0x80 ? 1u : c < 0xE0 ? 2u : c < 0xF0 ? 3u : 4u});
        kept.append(text.substr(i, n));
        // Four-byte sequences lie outside the Basic Multilingual Plane and take a surrogate pair.
        // So "é" (two bytes) counts as 1 unit and a four-byte emoji counts as 2.
        units += n == 4 ? 2 : 1;
        i += n;
        if (units >= enough) return true;
    }
    // A text that ends before `enough` is converted to its real markup and measured, because emoji
    // codes change its length.
    return base::utf16Length(VidOraCommentEditViewController::getSendStringFrom(ext::emojiPlainTextFromDisplay(kept))) >=
           limit;
}

}  // namespace

VidOraCommentEditViewController::VidOraCommentEditViewController() = default;
VidOraCommentEditViewController::~VidOraCommentEditViewController() = default;

std::string VidOraCommentEditViewController::getSendStringFrom(std::string_view plain) {
    std::string clean;
    clean.reserve(plain.size());
    for (char c : plain) {
        // BEL is removed before parsing, so it never reaches the markup.
        if (c != '\a') clean.push_back(c);
    }
    std::string result;
    // The keyboard's parser answers before it returns; a later answer would not be waited for.
    ext::EmojiKeyboard::shared()->parse(clean, [&result](const std::vector<ext::EmojiItem>& items) {
        result = ext::commentMarkupFromSegments(ext::emojiSegmentsFromItems(items));
    });
    // The result stays empty if the parser never calls back.
    return result;
}

void VidOraCommentEditViewController::viewDidLoad() {
    setTitle("发评论");
    view()->setBackgroundColor(gfx::Color::white());
    // Button actions hold the editor weakly, so the navigation items do not keep it alive.
    auto weakSelf = std::weak_ptr<VidOraCommentEditViewController>(
        std::static_pointer_cast<VidOraCommentEditViewController>(shared_from_this()));
    auto cancel = editorBarButton("取消", gfx::Color::black());
    cancel->addTarget(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->cancelAction();
    });
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(cancel));
    auto send = editorBarButton("发送", gfx::Color::white());
    send->setBackgroundColor(gfx::Color::fromRGB255(52, 201, 181));
    send->layer()->setCornerRadius(4);
    send->addTarget(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->sendAction();
    });
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(send));

    auto& center = base::NotificationCenter::defaultCenter();
    // Both keyboard notifications go to keyboardChanged, which moves the toolbar.
    showToken_ = center.addObserver(ui::Keyboard::WillShowNotification,
                                    [this](const base::Notification& n) { keyboardChanged(n, true); });
    hideToken_ = center.addObserver(ui::Keyboard::WillHideNotification,
                                    [this](const base::Notification& n) { keyboardChanged(n, false); });
    // The emoji keyboard is shared, so this editor becomes its delegate for sends and overlay
    // taps.
    ext::EmojiKeyboard::shared()->setDelegate(std::static_pointer_cast<ext::EmojiKeyboardDelegate>(
        std::static_pointer_cast<VidOraCommentEditViewController>(shared_from_this())));

    toolBar = std::make_shared<ui::View>();
    toolBar->setBackgroundColor(gfx::Color::fromRGB255(244, 244, 246));
    view()->addSubview(toolBar);
    inputTextView = std::make_shared<CommentTextView>();
    inputTextView->setBackgroundColor(gfx::Color::white());
    inputTextView->setFont(gfx::Font::system(15));
    inputTextView->layer()->setCornerRadius(4);
    inputTextView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(
        std::static_pointer_cast<VidOraCommentEditViewController>(shared_from_this())));
    toolBar->addSubview(inputTextView);
    auto placeholder = std::make_shared<ui::Label>();
    placeholder->setFont(gfx::Font::system(15));
    placeholder->setTextColor(gfx::Color::lightGray());
    // The placeholder text is read only here, so placeHolderString must be set, directly or
    // through setValueForKey, before the view loads.
    placeholder->setText(placeHolderString);
    placeholder->setUserInteractionEnabled(false);
    toolBar->addSubview(placeholder);
    // Only a weak reference is kept; the toolbar holds the label.
    placeHolderLabel = placeholder;
    faceButton = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    faceButton->setImage(gfx::Image::named("comment_face.png"), ui::ControlStateNormal);
    faceButton->setImage(gfx::Image::named("comment_keyboard.png"), ui::ControlStateSelected);
    faceButton->addTarget(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->faceAction();
    });
    toolBar->addSubview(faceButton);
}

void VidOraCommentEditViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    // The toolbar sits on top of the keyboard. For an 800-high view and a 300-high keyboard its y
    // is 800 - 300 - 150 = 350; with no keyboard it is 650.
    toolBar->setFrame({0, b.height() - toolBarBottomLayout - kToolBarHeight, b.width(), kToolBarHeight});
    // The field takes the toolbar's top 98 points (150 - 52), and the face button sits below it at
    // y 112.
    inputTextView->setFrame({10, 10, b.width() - 20, kToolBarHeight - 52});
    // over the field's first line, where typed text starts
    if (auto p = placeHolderLabel.lock()) p->setFrame({10, 10, b.width() - 20, 20});
    faceButton->setFrame({b.width() - 44, kToolBarHeight - 38, 30, 30});
}

void VidOraCommentEditViewController::viewWillAppear(bool) {
    // Focusing the field on appearance raises the keyboard, whose show notification lifts the
    // toolbar.
    if (inputTextView && !inputTextView->isFirstResponder()) inputTextView->becomeFirstResponder();
}

bool VidOraCommentEditViewController::setValueForKey(const std::string& key, const std::any& value) {
    // Other keys, and values that are not strings, are reported as not handled.
    if (key != "placeHolderString") return false;
    std::string text;
    if (!ui::anyValue(value, text)) return false;
    placeHolderString = std::move(text);
    return true;
}

void VidOraCommentEditViewController::cancelAction() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void VidOraCommentEditViewController::sendAction() {
    // A text past the limit is refused before its plain form or markup is written out.
    const std::string trimmed = base::trimWhitespace(inputTextView->text());
    // The display text is checked first. An empty text passes on, so that sendMmText gives the
    // empty-comment notice.
    if (!trimmed.empty() && commentMarkupReaches(trimmed, kLengthLimit)) {
        showNotice(kTooLong);
        return;
    }
    // sendMmText repeats the checks on the plain form, because that is the form that gets
    // converted.
    sendMmText(inputTextView->plainText());
}

// The emoji keyboard's send key acts like the send button.
void VidOraCommentEditViewController::didSendWithInput(ui::TextView&) { sendAction(); }

void VidOraCommentEditViewController::tapOverlay() {
    // Tapping the keyboard overlay returns the face button to its face image.
    if (faceButton) faceButton->setSelected(false);
}

void VidOraCommentEditViewController::faceAction() {
    // While the button is selected the emoji keyboard is up, and the button shows the keyboard
    // image for switching back.
    faceButton->setSelected(!faceButton->isSelected());
    // The field is focused first, so there is an input to attach the chosen keyboard to.
    if (!inputTextView->isFirstResponder()) inputTextView->becomeFirstResponder();
    if (faceButton->isSelected()) {
        ext::EmojiKeyboard::shared()->showEmojiKeyboard(inputTextView);
    } else {
        ext::EmojiKeyboard::shared()->switchToDefaultKeyboard(inputTextView);
    }
}

void VidOraCommentEditViewController::sendMmText(const std::string& plain) {
    const std::string trimmed = base::trimWhitespace(plain);
    // A text of only whitespace counts as empty.
    if (trimmed.empty()) {
        showNotice(kEmptyComment);
        return;
    }
    // The cheap bound check runs before conversion, so an oversized paste is refused without
    // building its markup.
    if (commentMarkupReaches(trimmed, kLengthLimit)) {
        showNotice(kTooLong);
        return;
    }
    const std::string markup = getSendStringFrom(trimmed);
    // This is the exact check on the markup itself: 512 units is refused and 511 is the longest
    // sent.
    if (base::utf16Length(markup) >= kLengthLimit) {
        showNotice(kTooLong);
        return;
    }
    // With no delegate left the text is dropped, but the editor still closes.
    if (auto d = delegate.lock()) d->onSend(markup);
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

bool VidOraCommentEditViewController::shouldChangeTextInRange(ui::TextView&, gfx::TextRange range,
                                                              const std::string& replacement) {
    // A refused edit leaves nothing pending, so textViewDidChange never acts on a stale range.
    pendingEdit_.reset();
    // Deletions (empty replacements) always pass, so a text at the limit can still be shortened.
    // An insertion that starts below the limit may pass it, and the send checks catch that.
    if (!replacement.empty() && commentMarkupReaches(inputTextView->text(), kLengthLimit)) {
        showNotice(kTooLong);
        return false;
    }
    // The inserted text will occupy range.location onward for its UTF-16 length; this is the
    // stretch textViewDidChange redraws.
    pendingEdit_ = gfx::TextRange{range.location, base::utf16Length(replacement)};
    // A composition left in the text moves with an edit before it.
    if (composed_ && range.location + range.length <= composed_->location) {
        // For example, a composition at 10 and an edit replacing {2, 3} with one unit moves the
        // composition to 10 - 3 + 1 = 8.
        composed_->location = composed_->location - range.length + pendingEdit_->length;
    }
    return true;
}

void VidOraCommentEditViewController::textViewDidChange(ui::TextView&) {
    // The pending edit is taken and cleared in one step, so each is used at most once.
    const auto edit = std::exchange(pendingEdit_, std::nullopt);
    // While an input method is composing, codes are left alone and its range is kept for later.
    if (const auto marked = inputTextView->markedTextRange()) {
        // Shown once it is committed, even when that takes no edit.
        composed_ = *marked;
    } else {
        // Set again from its own plain form, so typed or pasted codes show as emoji: around the
        // edit when it is known (the rest of the text shows its codes already), else whole.
        const auto composed = std::exchange(composed_, std::nullopt);
        if (edit) {
            // The later stretch first: what it shrinks does not move the earlier one.
            const bool composedLater = composed && composed->location >= edit->location;
            if (composedLater) inputTextView->showCodesAround(*composed);
            inputTextView->showCodesAround(*edit);
            if (composed && !composedLater) inputTextView->showCodesAround(*composed);
        } else {
            // Resetting the whole text would move the caret, so the selection is saved and
            // restored around it.
            const gfx::TextRange selection = inputTextView->selectedRange();
            inputTextView->setPlainText(inputTextView->plainText());
            inputTextView->setSelectedRange(selection);
        }
    }
    // Checked on the display text after any redraw.
    if (auto p = placeHolderLabel.lock()) p->setHidden(!inputTextView->text().empty());
}

void VidOraCommentEditViewController::keyboardChanged(const base::Notification& note, bool showing) {
    const auto& info = note.userInfo();
    // The defaults stand when the notification lacks these keys or holds other types.
    double duration = ui::Keyboard::kAnimationDuration;
    unsigned curve = ui::Keyboard::kAnimationCurve;
    if (info.is_object()) {
        if (info.contains(ui::Keyboard::AnimationDurationUserInfoKey) &&
            info[ui::Keyboard::AnimationDurationUserInfoKey].is_number()) {
            duration = info[ui::Keyboard::AnimationDurationUserInfoKey].get<double>();
        }
        if (info.contains(ui::Keyboard::AnimationCurveUserInfoKey) &&
            info[ui::Keyboard::AnimationCurveUserInfoKey].is_number_integer()) {
            // Only the low four bits are kept, then shifted to bit 16, where the animation options
            // hold the curve. BeginFromCurrentState lets a quick show-then-hide start from where
            // the toolbar is.
            curve = info[ui::Keyboard::AnimationCurveUserInfoKey].get<unsigned>() & 0xF;
        }
    }
    const double height =
        showing ? ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey).height() : 0;
    auto weakSelf = std::weak_ptr<VidOraCommentEditViewController>(
        std::static_pointer_cast<VidOraCommentEditViewController>(shared_from_this()));
    // Laying out inside the animation block makes the frame change animate. The weak capture lets
    // a closed editor skip it.
    ui::View::animate(duration, 0, (curve << 16) | ui::AnimationOptionBeginFromCurrentState, [weakSelf, height] {
        if (auto self = weakSelf.lock()) {
            self->toolBarBottomLayout = height;
            self->viewDidLayoutSubviews();
        }
    });
}

// The notice disappears after 1.5 seconds.
void VidOraCommentEditViewController::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, 1.5); }
