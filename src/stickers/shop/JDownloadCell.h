#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/TableViewCell.h"
#include "stickers/store/JExpressionPackage.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class JDownloadCell;

class JDownloadCellProtocol {
public:
    virtual ~JDownloadCellProtocol() = default;
    virtual void didPressDownloadBtn(JDownloadCell& cell) = 0;
};

// A row of the zip package list: thumbnail, name, description, one button whose picture and
// action follow the package's state, and a progress track with its fill while it downloads.
class JDownloadCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 87;
    static constexpr double kTrackWidth = 66;

    // What the button does, by the package's state.
    enum class ButtonAction { Update, Delete, Detail, Download, None };
    // Installed: update or delete. Not installed: by the service's package state, detail for
    // -1 and 0, download for 1 and 2 (only for an archive of a plain .zip name), else nothing.
    static ButtonAction actionFor(bool installed, bool needsUpdate, int64_t packageState, bool downloadable);
    // A package whose archive path names a plain .zip file (the only kind the download writes).
    static bool isDownloadable(const JExpressionPackage& package);

    explicit JDownloadCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~JDownloadCell() override;

    void setDelegate(std::weak_ptr<JDownloadCellProtocol> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<JExpressionPackage>& package() const { return package_; }
    // A server package shows base address + thumbPath, its name and description.
    void setPackage(std::shared_ptr<JExpressionPackage> package);
    bool alreadyDownloaded() const { return alreadyDownloaded_; }
    void setAlreadyDownloaded(bool downloaded);
    bool downNeedUpdate() const { return downNeedUpdate_; }
    void setDownNeedUpdate(bool needsUpdate) { downNeedUpdate_ = needsUpdate; }
    bool isDownloading() const { return isDownloading_; }
    void setIsDownloading(bool downloading);
    double progress() const { return progress_; }
    void setProgress(double progress);
    ButtonAction buttonAction() const;

    void downloadBtnPressed();

    const std::shared_ptr<ui::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<ui::Label>& mTitleLabel() const { return mTitleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Button>& downloadBtn() const { return downloadBtn_; }
    const std::shared_ptr<ui::View>& progress1() const { return progress1_; }
    const std::shared_ptr<ui::View>& progress2() const { return progress2_; }
    // The fill's right edge = the track's left edge + this; nothing before the first progress.
    const std::optional<double>& progress2Constraint() const { return progress2Constraint_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "JDownloadCell"; }

private:
    void placeFill();

    std::weak_ptr<JDownloadCellProtocol> delegate_;
    std::shared_ptr<JExpressionPackage> package_;
    bool alreadyDownloaded_ = false;
    bool downNeedUpdate_ = false;
    bool isDownloading_ = false;
    double progress_ = 0;
    std::shared_ptr<ui::ImageView> mImageView_;
    std::shared_ptr<ui::Label> mTitleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Button> downloadBtn_;
    std::shared_ptr<ui::View> progress1_;
    std::shared_ptr<ui::View> progress2_;
    std::optional<double> progress2Constraint_;
};
