#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/TableViewCell.h"

struct Result;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A text-attribute set of the first-generation rows: only the attributes it names are set.
struct TopicTextAttributes {
    std::optional<gfx::Font> font;
    std::optional<gfx::Color> color;
    std::optional<gfx::ParagraphStyle> paragraph;
};

// One topic of the first-generation topic list ("TopicUnitCell"): its large picture, three
// thumbnails, the description and how many joined. The earlier home feeds configure it too
// and read the index they gave back from the content view's tag.
class ZPTopicListCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TopicUnitCell";

    explicit ZPTopicListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPTopicListCell() override;

    // Only "Helvetica" at 13 points.
    static TopicTextAttributes joinStringAttributes();
    // "已有" <count> "人参与": the words grey 191, the count red (245, 123, 110), all in the
    // attributes above.
    static gfx::AttributedString joinedCountText(const std::string& count);

    void cellConfigurationWithResult(const Result& result);
    // Tags the vote mark and the content view.
    void changeTags(int64_t index);

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPTopicListCell"; }

    std::shared_ptr<ui::ImageView> topIMG;
    std::shared_ptr<ui::ImageView> bomIMG1, bomIMG2, bomIMG3;
    std::shared_ptr<ui::Label> popCountDisp;
    std::shared_ptr<ui::Label> descriptionContentDisp;
    std::shared_ptr<ui::Button> voteButtonState;
    std::shared_ptr<ui::Button> joinTopicBtn;
    std::shared_ptr<ui::Button> downloadFace;
};
