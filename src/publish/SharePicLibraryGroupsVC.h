#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The picker's album list: one row per album (poster, name, photo count); choosing a row
// reports its index and album.
class SharePicLibraryGroupsVC : public ui::ViewController {
public:
    static constexpr double kRowHeight = 60;
    using Choose = std::function<void(long index, const media::AssetsGroupPtr& group)>;

    SharePicLibraryGroupsVC(const gfx::Rect& frame, std::vector<media::AssetsGroupPtr> groups, Choose choose);
    void viewDidLoad() override;
    const std::vector<std::shared_ptr<ui::Button>>& rows() const { return rows_; }
    const char* typeName() const override { return "SharePicLibraryGroupsVC"; }

private:
    gfx::Rect frame_;
    std::vector<media::AssetsGroupPtr> groups_;
    Choose choose_;
    std::shared_ptr<ui::ScrollView> list_;
    std::vector<std::shared_ptr<ui::Button>> rows_;
};
