/*
 * Implements the emoji-keyboard component. StandInEmojiKeyboard logs its API calls to CallLog. To
 * show the keyboard it adds an EmojiKeyboardView and a tap-catching overlay to the input's window.
 * Key presses go to the attached TextView and then to the delegate. showEmojiKeyboard first takes
 * down any earlier panel; takeDown also runs when switching back, when the overlay is tapped, and
 * when the system keyboard will hide. The input and the delegate are held weakly, and every
 * callback holds the keyboard only weakly. Both parsers run parseEmojiPlainText, either at once or
 * on a later main-loop turn.
 */
#include "platform/ext/EmojiKeyboard.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/EmojiKeyboardView.h"
#include "platform/ext/EmojiTable.h"
#include "platform/ext/Shared.h"
#include "platform/ext/StandInEmojiKeyboard.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ext {

using EmojiKeyboardSlot = detail::SharedSlot<EmojiKeyboard, StandInEmojiKeyboard>;

std::shared_ptr<EmojiKeyboard> EmojiKeyboard::shared() { return EmojiKeyboardSlot::get(); }
void EmojiKeyboard::install(std::shared_ptr<EmojiKeyboard> keyboard) { EmojiKeyboardSlot::install(std::move(keyboard)); }

StandInEmojiKeyboard::StandInEmojiKeyboard() = default;

// The window holds the panel views, so they are removed here; otherwise they would stay on screen
// after the keyboard is gone.
StandInEmojiKeyboard::~StandInEmojiKeyboard() {
    if (view_) {
        view_->removeFromSuperview();
    }
    if (overlay_) {
        overlay_->removeFromSuperview();
    }
}

void StandInEmojiKeyboard::setAppId(const std::string& appId, const std::string& secret) {
    // Only records the call; neither value is kept.
    CallLog::shared().record("emoji", "setAppId",
                             {keyArg("appId", appId, "emojiAppId"), keyArg("secret", secret, "emojiAppSecret")});
}

void StandInEmojiKeyboard::setMode(int mode) {
    CallLog::shared().record("emoji", "setMode", {numberArg("mode", mode)});
    mode_ = mode;
}

void StandInEmojiKeyboard::setDelegate(std::weak_ptr<EmojiKeyboardDelegate> delegate) {
    // The log records only whether a live delegate was given.
    CallLog::shared().record("emoji", "setDelegate", {flagArg("delegate", !delegate.expired())});
    delegate_ = std::move(delegate);
}

// takeDown clears view_ at once, so this turns false before the views actually leave the window.
bool StandInEmojiKeyboard::isEmojiKeyboardShown() const { return view_ != nullptr; }

void StandInEmojiKeyboard::showEmojiKeyboard(const std::shared_ptr<ui::TextView>& input) {
    CallLog::shared().record("emoji", "showEmojiKeyboard", {flagArg("input", input != nullptr)});
    // Calling this twice leaves a single panel. A null input, or an input with neither its own
    // window nor a key window, ends with no panel shown.
    takeDown();
    if (!input) {
        return;
    }
    ui::Window* window = input->window();
    if (!window) {
        window = ui::Window::keyWindow();
    }
    if (!window) {
        return;
    }
    input_ = input;
    // Every callback below captures this weak pointer, so key presses or notifications after the
    // keyboard is destroyed do nothing; weak_from_this requires the keyboard to be owned by a
    // shared_ptr.
    std::weak_ptr<StandInEmojiKeyboard> weak = weak_from_this();
    EmojiKeyboardView::Keys keys;
    keys.choose = [weak](const EmojiEntry& emoji) {
        if (auto self = weak.lock()) {
            self->choose(emoji);
        }
    };
    keys.send = [weak] {
        if (auto self = weak.lock()) {
            self->send();
        }
    };
    keys.deleteBackward = [weak] {
        if (auto self = weak.lock()) {
            self->deleteBackward();
        }
    };
    // The panel takes the frame the system keyboard has when shown, so it sits where that keyboard
    // would.
    view_ = std::make_shared<EmojiKeyboardView>(ui::Keyboard::shared().shownFrame(), std::move(keys));
    window->addSubview(view_);
    // The overlay lies over the input: tapping the text means "back to typing".
    overlay_ = std::make_shared<ui::Control>(input->convertRectToView(input->bounds(), nullptr));
    overlay_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->overlayTapped();
        }
    });
    window->addSubview(overlay_);
    // The system keyboard hiding also takes the panel down.
    keyboardHides_ = base::NotificationCenter::defaultCenter().addObserver(
        ui::Keyboard::WillHideNotification, [weak](const base::Notification&) {
            if (auto self = weak.lock()) {
                self->takeDown();
            }
        });
}

void StandInEmojiKeyboard::switchToDefaultKeyboard(const std::shared_ptr<ui::TextView>& input) {
    CallLog::shared().record("emoji", "switchToDefaultKeyboard", {flagArg("input", input != nullptr)});
    // Switching back only takes the panel down; the input argument is just logged.
    takeDown();
}

void StandInEmojiKeyboard::takeDown() {
    keyboardHides_.reset();
    // Off the screen now; the views go on the next turn, as a key action may be running.
    auto view = std::move(view_);
    auto overlay = std::move(overlay_);
    view_.reset();
    overlay_.reset();
    // With input_ cleared, key presses that arrive after the takedown no longer edit the text.
    input_.reset();
    if (view || overlay) {
        if (view) {
            view->setHidden(true);
        }
        if (overlay) {
            overlay->setHidden(true);
        }
        // The task holds the last references, so the views stay alive until it removes them, even
        // though the keyboard has already let go of them.
        base::RunLoop::main().post([view, overlay] {
            if (view) {
                view->removeFromSuperview();
            }
            if (overlay) {
                overlay->removeFromSuperview();
            }
        });
    }
}

void StandInEmojiKeyboard::choose(const EmojiEntry& emoji) {
    CallLog::shared().record("emoji", "didSelectEmoji", {textArg("code", emoji.code)});
    // The text is inserted before the delegate call, so didSelectEmoji sees it already updated;
    // with no live input, only the delegate hears of the choice.
    if (auto input = input_.lock()) {
        input->insertText(base::fromU32(std::u32string(1, emoji.character)));
    }
    if (auto delegate = delegate_.lock()) {
        delegate->didSelectEmoji(emoji);
    }
}

void StandInEmojiKeyboard::send() {
    CallLog::shared().record("emoji", "didSendWithInput");
    auto input = input_.lock();
    auto delegate = delegate_.lock();
    // Send reaches the delegate only while both the input and the delegate still exist; otherwise
    // it is only logged.
    if (input && delegate) {
        delegate->didSendWithInput(*input);
    }
}

// Delete is not logged and does nothing once the input is gone.
void StandInEmojiKeyboard::deleteBackward() {
    if (auto input = input_.lock()) {
        input->deleteBackward();
    }
}

void StandInEmojiKeyboard::overlayTapped() {
    CallLog::shared().record("emoji", "tapOverlay");
    // The panel is taken down before tapOverlay runs, so a delegate that shows the keyboard again
    // gets a fresh panel.
    takeDown();
    if (auto delegate = delegate_.lock()) {
        delegate->tapOverlay();
    }
}

void StandInEmojiKeyboard::parse(std::string_view plain,
                                 const std::function<void(const std::vector<EmojiItem>&)>& completion) {
    // Runs synchronously; with a null completion the parsed result is thrown away.
    const auto items = parseEmojiPlainText(plain);
    if (completion) {
        completion(items);
    }
}

void StandInEmojiKeyboard::parseLater(std::string plain, std::function<void(const std::vector<EmojiItem>&)> completion) {
    // The text is taken by value and moved into the task, so it outlives the caller's buffer until
    // the next turn.
    base::RunLoop::main().post([plain = std::move(plain), completion = std::move(completion)] {
        const auto items = parseEmojiPlainText(plain);
        if (completion) {
            completion(items);
        }
    });
}

}  // namespace ext
