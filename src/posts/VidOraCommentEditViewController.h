#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/NotificationCenter.h"
#include "platform/ext/EmojiKeyboard.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class CommentTextView;

namespace ui {
class Button;
class Label;
}  // namespace ui

// Receives the finished comment, in the comment wire markup.
class VidOraCommentEditViewControllerDelegate {
public:
    virtual ~VidOraCommentEditViewControllerDelegate() = default;
    virtual void onSend(const std::string& text) = 0;
};

// The full-screen comment editor: text mixed with emoji, checked, written as the wire markup
// and handed to the delegate, which sends it; the editor then closes. It sends nothing itself.
class VidOraCommentEditViewController : public ui::ViewController,
                                        public ext::EmojiKeyboardDelegate,
                                        public ui::TextViewDelegate,
                                        public ui::KeyValueCoding {
public:
    static constexpr const char* kInterfaceFile = "VidOraCommentEditViewController";
    static constexpr size_t kLengthLimit = 512;  // UTF-16 units of the markup; 511 is the longest sent
    static constexpr double kToolBarHeight = 150;

    VidOraCommentEditViewController();
    ~VidOraCommentEditViewController() override;

    // The opener, held weakly: it sits below the editor on the stack and outlives it.
    std::weak_ptr<VidOraCommentEditViewControllerDelegate> delegate;
    std::string placeHolderString;
    void setPlaceHolderString(std::string text) { placeHolderString = std::move(text); }

    std::shared_ptr<CommentTextView> inputTextView;
    std::weak_ptr<ui::Label> placeHolderLabel;
    std::shared_ptr<ui::Button> faceButton;
    std::shared_ptr<ui::View> toolBar;
    double toolBarBottomLayout = 0;

    // The field's plain-text form to the wire markup: BEL dropped, emoji of kind 1 and 2 as
    // "[kind,code]", text as it is.
    static std::string getSendStringFrom(std::string_view plain);

    void cancelAction();
    void sendAction();
    void faceAction();
    void sendMmText(const std::string& plain);
    void showNotice(const std::string& text);

    // ext::EmojiKeyboardDelegate
    void didSendWithInput(ui::TextView& input) override;
    void tapOverlay() override;
    // ui::TextViewDelegate
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    // ui::KeyValueCoding: "placeHolderString" (for an opening by name).
    bool setValueForKey(const std::string& key, const std::any& value) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void keyboardChanged(const base::Notification& note, bool showing);
    base::ObserverToken showToken_;
    base::ObserverToken hideToken_;
    // The edit allowed last, until the text view reports it (where it put its text, in units).
    std::optional<gfx::TextRange> pendingEdit_;
    // The last composition an input method had in the text, until an edit shows its codes.
    std::optional<gfx::TextRange> composed_;
};
