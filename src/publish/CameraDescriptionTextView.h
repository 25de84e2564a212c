#pragma once
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// The description box of the single-picture publish form: the input, its placeholder
// "给你的作品来个描述吧~" (shown while the input is empty) and a right-aligned theme line under
// it. A typed line break is refused and closes the keyboard.
class CameraDescriptionTextView : public ui::View, public ui::TextViewDelegate {
public:
    static std::shared_ptr<CameraDescriptionTextView> initWithFrame(const gfx::Rect& frame);
    explicit CameraDescriptionTextView(const gfx::Rect& frame);

    // The theme line shows "#<name>#".
    void setThemeName(const std::string& name);
    // The input's text without white space and line breaks at either end.
    std::string getDescriptionContent() const;

    std::shared_ptr<ui::TextView> textViewInput;
    std::shared_ptr<ui::Label> placeHold;
    std::shared_ptr<ui::Label> themeLabel;
    gfx::Rect viewFrame;

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    const char* typeName() const override { return "CameraDescriptionTextView"; }

private:
    void updatePlaceholder();
};
