#pragma once
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/ui/Label.h"
#include "posts/VidOraXiangQingTextView.h"

// The plain-label twin of the comment text (the contest-work comment rows): shows the markup
// text as it is, folded by a character count that follows the screen's height.
class VidOraXiangQingLabel : public ui::Label, public CommentTapReporter {
public:
    explicit VidOraXiangQingLabel(const gfx::Rect& frame = {});

    std::optional<std::string> strCommentContent;

    // Sets the text, folded or whole, and answers the height to give the label.
    double updateView();
    double updateViewInNormalState() { return 0; }

    static double getLabelWidth();  // screen width − 98
    static gfx::AttributedString getLabelSetting(const std::string& text, std::uint32_t color);
    static double getOneLineHeight();
    static double adjustHeight(double height);
    // Characters shown of a folded comment, by the screen's longer side.
    static std::size_t foldLength(double longSide);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}

    const char* typeName() const override { return "VidOraXiangQingLabel"; }
};
