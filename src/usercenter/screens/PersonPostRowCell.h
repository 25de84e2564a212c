#pragma once
#include <functional>
#include <memory>

#include "platform/ui/TableViewCell.h"

struct VidoraAndShareData;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The centres' post row until the shared post row of the posts area is linked here: the
// author line, time, topic name, text, first picture, counts and the "more" button, with the
// lock picture (`powerImageView`) the row itself leaves alone. Reuse identifier
// "themeDetailCell".
class PersonPostRowCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "themeDetailCell";

    explicit PersonPostRowCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = kIdentifier);
    ~PersonPostRowCell() override;

    // The row height for a record, without laying a row out.
    static double getCellHeight(const VidoraAndShareData& data, double width);

    void setVidOraAndShareData(const std::shared_ptr<VidoraAndShareData>& data);
    const std::shared_ptr<VidoraAndShareData>& vidOraAndShareData() const { return data_; }

    // The hosting screen's "more" handler (moreBtnAction:).
    std::function<void(const std::shared_ptr<VidoraAndShareData>&)> onMore;

    std::shared_ptr<ui::ImageView> avatarImage;
    std::shared_ptr<ui::Label> nickLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> topicLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::ImageView> pictureImage;
    std::shared_ptr<ui::Label> countsLabel;
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<ui::ImageView> powerImageView;

    const char* typeName() const override { return "PersonPostRowCell"; }
    void layoutSubviews() override;

private:
    std::shared_ptr<VidoraAndShareData> data_;
};
