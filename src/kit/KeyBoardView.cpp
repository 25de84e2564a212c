#include "kit/KeyBoardView.h"

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The text view holds its delegate weakly and the bar cannot hand out a pointer to itself
// while it is being made: this object, owned by the bar, passes the calls on.
class KeyBoardView::TextForwarder : public ui::TextViewDelegate {
public:
    explicit TextForwarder(KeyBoardView* owner) : owner_(owner) {}
    void textViewDidChange(ui::TextView& t) override { owner_->textViewDidChange(t); }
    bool shouldChangeTextInRange(ui::TextView& t, gfx::TextRange range, const std::string& replacement) override {
        return owner_->shouldChangeTextInRange(t, range, replacement);
    }

private:
    KeyBoardView* owner_;  // owns this forwarder
};

KeyBoardView::KeyBoardView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::white());
    initTextView(frame);
}

KeyBoardView::~KeyBoardView() = default;

void KeyBoardView::initTextView(const gfx::Rect& frame) {
    const double Hk = frame.height();
    textViewWidth_ = frame.width() - 8 - kSendButtonWidth;

    textView_ = std::make_shared<ui::TextView>(gfx::Rect(4, 0, textViewWidth_, Hk));
    textView_->setBackgroundColor(gfx::Color(229 / 255.0f, 229 / 255.0f, 229 / 255.0f));
    textView_->setTextAlignment(gfx::TextAlignment::Left);
    textView_->setFont(gfx::Font::system(15));
    forwarder_ = std::make_shared<TextForwarder>(this);
    textView_->setDelegate(forwarder_);
    addSubview(textView_);

    sendButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                               gfx::Rect(textViewWidth_ + 4, 0, kSendButtonWidth, Hk));
    sendButton_->layer()->setCornerRadius(6);
    sendButton_->layer()->setMasksToBounds(true);
    sendButton_->setTitle(std::string("发送"), ui::ControlStateNormal);
    sendButton_->titleLabel()->setFont(gfx::Font::system(15));
    sendButton_->setTitleColor(gfx::Color(0, 128 / 255.0f, 1), ui::ControlStateNormal);
    sendButton_->addTarget(
        ui::ControlEventTouchUpInside,
        [this](ui::Control& sender) {
            // The button lives inside the bar: the bar is alive while it sends.
            auto keep = weak_from_this().lock();
            if (keep) sendAction(sender);
        },
        "sendAction:");
    addSubview(sendButton_);

    const gfx::Rect t = textView_->frame();
    textLable_ = std::make_shared<ui::Label>(gfx::Rect(3, 5, t.width(), t.height() - 10));
    textLable_->setUserInteractionEnabled(false);
    textLable_->setFont(gfx::Font::system(15));
    textLable_->setTextColor(gfx::Color::lightGray());
    textLable_->setText("在此输入反馈意见");
    textView_->addSubview(textLable_);
}

void KeyBoardView::sendAction(ui::Control&) {
    if (auto d = delegate_.lock()) d->textView(*textView_);
}

bool KeyBoardView::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange, const std::string& replacement) {
    if (replacement != "\n") return true;
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock()) d->keyBoardViewHide(*this, textView);
    textView.setText("");
    textView.setTextColor(gfx::Color::black());
    return false;
}

void KeyBoardView::textViewDidChange(ui::TextView& textView) {
    const gfx::Rect bar = frame();
    // The platform's default attributes: no font of its own. Measured within a box the size of
    // the bar: its lines down to the bar's height, so a long paste costs what the bar holds.
    const gfx::AttributedString plain(gfx::laidOutSource(textView.text()));
    const double width =
        textView.text().empty()
            ? 0
            : gfx::TextMeasurer::current()->measureWithin(plain, gfx::TextContainer{bar.width(), 0}, bar.height()).size.width;
    textLable_->setHidden(!textView.text().empty());
    if (width >= textViewWidth_ && !isChange_) {
        originalKey_ = bar;
        const double n = bar.height() + (bar.height() * 0.5 + 4);
        setFrame(gfx::Rect(bar.x(), bar.y() - 0.4 * n, bar.width(), n));
        originalText_ = textView_->frame();
        const double t = originalText_.height();
        textView_->setFrame(gfx::Rect(originalText_.origin, {originalText_.width(), t + (t * 0.5 + 4)}));
        isChange_ = true;
        reduce_ = true;
    } else if (width < textViewWidth_ && reduce_) {
        setFrame(originalKey_);
        textView_->setFrame(originalText_);
        isChange_ = false;
        reduce_ = false;
    }
}
