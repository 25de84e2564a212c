#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

// What the three growing comment bars (CommentInputView, ComicCommentInput,
// CommentInputVidOraXiangQing) share: a 50 pt bar at the bottom edge with a rounded text
// view that grows upwards by 18 pt a row, from one row (50 pt) to five (122 pt), and sends its
// trimmed text on the return key. The bar only resizes itself and reports its height;
// following the keyboard is the owning screen's business.
class GrowingCommentBar : public ui::View, public ui::TextViewDelegate {
public:
    static constexpr float kBarHeight = 50;
    static constexpr float kRowStep = 18;
    static constexpr int64_t kMaxRows = 5;
    static constexpr double kFontSize = 15;

    // What the members differ in besides their delegates.
    struct Style {
        gfx::Color borderColor;
        std::string defaultHint;
        bool logsChange = true;       // "textViewDidChange: %f"
        bool resignsOnReturn = true;  // the return key ends editing before sending
    };

    ~GrowingCommentBar() override;

    void setHintText(const std::string& text);
    void setDefaultHintText();
    // Empties the text and runs the change rule on it (the height stays: no rows is no change).
    void clearTextContent();
    // The text as typed, untrimmed.
    std::string getInputText() const;
    void hideKeyboard();
    void showKeyboard();

    const std::shared_ptr<ui::Label>& placeHold() const { return placeHold_; }
    float singleRowHeight() const { return singleRowHeight_; }
    int64_t prevRowCount() const { return prevRowCount_; }
    float prevFrameHeight() const { return prevFrameHeight_; }

    // ---- the text view's delegate
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;

    // Measured height → rows (ceiling over one row's height).
    int64_t getRowCount(float height) const;
    // Grows or shrinks the bar upwards by 18 pt per row between `prevRowCount` and `rowCount`
    // (capped at five), in the 0.3 s "ViewFrameChange" animation, and reports the new height.
    void frameChangeAnimation(float originY, float frameHeight, float textViewHeight, int64_t rowCount);

protected:
    GrowingCommentBar(const gfx::Rect& frame, Style style);

    ui::TextView& textView() const { return *textView_; }
    const std::shared_ptr<ui::TextView>& textViewPointer() const { return textView_; }

    // ---- what the members differ in
    // Runs first on every change (a length cap cuts the text here).
    virtual void willApplyChangeRule(ui::TextView& textView) {}
    virtual double measuringFontSize() const { return kFontSize; }
    virtual void sendMessage(ui::TextView& textView, const std::string& text) = 0;
    virtual void changedFrameHeight(float frameHeight, float prevFrameHeight) = 0;

private:
    class TextForwarder;

    void applyPlaceholderRule();
    float measureHeight(const std::string& text) const;
    // The text's height as measureHeight gives it, or at least five rows' when it is taller.
    float measureRowsHeight(const std::string& text) const;

    Style style_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> placeHold_;
    std::shared_ptr<TextForwarder> forwarder_;
    float singleRowHeight_ = 0;
    int64_t prevRowCount_ = 1;
    float prevFrameHeight_ = kBarHeight;
};
