#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace base {
class DispatchQueue;
}
namespace ui {
class Label;
}

// "清除缓存": the sizes of the downloaded sticker files (Documents/ExpDownload) and of the
// image loader's disk cache, each cleared on request. Sticker folders are measured and removed
// on the serial `fileQueue`; the result comes back to the main thread.
class ClearCacheVC : public ui::ViewController, public ui::AlertViewDelegate {
public:
    static constexpr long kClearAlertTag = 101;
    static constexpr double kHudHideDelay = 0.8;
    static constexpr double kRemeasureDelay = 0.5;

    ClearCacheVC();
    ~ClearCacheVC() override;

    double expTotalSize = 0;
    double cacheTotalSize = 0;
    std::shared_ptr<ui::Label> expSizeLabel;
    std::shared_ptr<ui::Label> cacheSizeLabel;
    std::shared_ptr<base::DispatchQueue> fileQueue;

    void viewDidLoad() override;

    void getImageCacheSize();
    void getDownloadExpressionsSize();
    // Bytes under Documents/"ExpDownload" (links not followed); call on `fileQueue`.
    static uint64_t getExpSize();
    void confirmClearExpressions();
    void clearDownloadExpressions();
    void clearCacheEvent();
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // Bytes as megabytes the way the rows show them ("%.1fM", single-precision steps).
    static double megabytes(uint64_t bytes);
    static std::string sizeText(double megabytes);

    const char* typeName() const override { return "ClearCacheVC"; }

private:
    std::shared_ptr<ClearCacheVC> self();
    std::shared_ptr<ui::Label> addRow(double top, const std::string& caption, const std::string& note,
                                      void (ClearCacheVC::*tap)());
    std::shared_ptr<ui::AlertView> alert_;
};
