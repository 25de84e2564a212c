/*
 * Shows the size of the downloaded sticker files and of the image loader's disk cache, one
 * tappable row each, and clears either one on request (stickers only after a confirmation alert).
 * Sticker folders are measured and deleted on the serial `fileQueue`, and the result is posted
 * back to the main run loop. Every callback holds only a weak pointer, so a closed screen is
 * neither kept alive nor updated. After a clear, the progress HUD hides and the size is measured
 * again `kRemeasureDelay` later. `viewDidLoad` must run first, because it creates the queue and
 * both size labels.
 */
#include "usercenter/screens/ClearCacheVC.h"

#include <cstdio>

#include "kit/ColorHex.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

std::optional<std::filesystem::path> documentsFolder(const char* name) {
    auto documents = DirectoryLocations::applicationDocumentsDirectory();
    if (!documents) return std::nullopt;
    return *documents / name;
}

gfx::Color rgb(int r, int g, int b) { return gfx::Color::fromRGB255(r, g, b); }

}  // namespace

ClearCacheVC::ClearCacheVC() { setTitle("清除缓存"); }

ClearCacheVC::~ClearCacheVC() = default;

// Uses shared_from_this, so the controller must be owned by a shared_ptr before any method that
// calls this runs.
std::shared_ptr<ClearCacheVC> ClearCacheVC::self() {
    return std::static_pointer_cast<ClearCacheVC>(shared_from_this());
}

void ClearCacheVC::viewDidLoad() {
    setTitle("清除缓存");
    // The queue must exist before getDownloadExpressionsSize below sends work to it.
    fileQueue = base::DispatchQueue::createSerial("ZGBComics.queue");
    view()->setBackgroundColor(rgb(239, 239, 244));
    // Rows are built before the two size reads, which write into the labels returned here. Layout:
    // the first row spans 94–144 and its note 144–164; the second row starts at 174.
    expSizeLabel = addRow(94, "清除已下载的表情", "清除已下载的表情，但不会清除下载记录", &ClearCacheVC::confirmClearExpressions);
    cacheSizeLabel = addRow(174, "清除缓存", "清除浏览图片时产生的缓存", &ClearCacheVC::clearCacheEvent);
    getImageCacheSize();
    getDownloadExpressionsSize();
}

std::shared_ptr<ui::Label> ClearCacheVC::addRow(double top, const std::string& caption, const std::string& note,
                                                void (ClearCacheVC::*tap)()) {
    const double width = ui::Device::screenBounds().width();
    // One physical pixel: on a 2x screen the lines are 0.5 points tall, drawn at y 0 and 49.5.
    const double hairline = 1.0 / ui::Device::screenScale();
    auto row = std::make_shared<ui::View>(gfx::Rect(0, top, width, 50));
    row->setBackgroundColor(gfx::Color::white());
    for (double y : {0.0, 50 - hairline}) {
        auto line = std::make_shared<ui::View>(gfx::Rect(0, y, width, hairline));
        line->setBackgroundColor(rgb(198, 198, 198));
        row->addSubview(line);
    }
    auto captionLabel = std::make_shared<ui::Label>(gfx::Rect(10, 15, 140, 20));
    captionLabel->setText(caption);
    captionLabel->setFont(gfx::Font::system(16));
    captionLabel->setTextColor(rgb(32, 32, 32));
    row->addSubview(captionLabel);
    auto sizeLabel = std::make_shared<ui::Label>(gfx::Rect(width - 70, 15, 60, 20));
    sizeLabel->setText("0.0M");
    sizeLabel->setFont(gfx::Font::system(16));
    sizeLabel->setTextAlignment(gfx::TextAlignment::Right);
    sizeLabel->setTextColor(rgb(198, 198, 198));
    row->addSubview(sizeLabel);
    // The tap holds a weak pointer plus the member pointer, so a tap after the screen is gone does
    // nothing.
    auto weak = std::weak_ptr<ClearCacheVC>(self());
    row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tap](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) ((*vc).*tap)();
    }));
    view()->addSubview(row);
    auto noteLabel = std::make_shared<ui::Label>(gfx::Rect(10, top + 50, width - 20, 20));
    noteLabel->setText(note);
    noteLabel->setFont(gfx::Font::system(12));
    noteLabel->setTextColor(rgb(121, 121, 121));
    view()->addSubview(noteLabel);
    // Only the size label is handed back, so the caller can update it later; the other views are
    // owned by the view tree.
    return sizeLabel;
}

double ClearCacheVC::megabytes(uint64_t bytes) {
    // Goes through float, which has a 24-bit mantissa, so counts above 16,777,216 bytes are
    // rounded before dividing. Example: 1,572,864 bytes → 1536 → 1.5 → "1.5M".
    float size = static_cast<float>(bytes);
    size = size * (1.0f / 1024);
    size = size * (1.0f / 1024);
    return static_cast<double>(size);
}

std::string ClearCacheVC::sizeText(double megabytes) {
    char text[64];
    // One decimal place, so anything under 0.05 shows as "0.0M".
    std::snprintf(text, sizeof text, "%.1fM", megabytes);
    return text;
}

// Synchronous on the calling thread, unlike the sticker size, which is read on the queue.
void ClearCacheVC::getImageCacheSize() {
    cacheTotalSize = megabytes(net::ImageLoader::shared().getSize());
    cacheSizeLabel->setText(sizeText(cacheTotalSize));
}

uint64_t ClearCacheVC::getExpSize() {
    auto folder = documentsFolder("ExpDownload");
    // With no documents directory the size is 0.
    return folder ? base::FileManager::folderSize(*folder) : 0;
}

void ClearCacheVC::getDownloadExpressionsSize() {
    // Measured on the queue (after any clear still running there); only the result comes back.
    auto weak = std::weak_ptr<ClearCacheVC>(self());
    fileQueue->async([weak] {
        const uint64_t bytes = getExpSize();
        base::RunLoop::main().post([weak, bytes] {
            auto vc = weak.lock();
            if (!vc) return;
            vc->expTotalSize = megabytes(bytes);
            vc->expSizeLabel->setText(sizeText(vc->expTotalSize));
        });
    });
}

// The delegate is weak; the alert is kept in alert_.
void ClearCacheVC::confirmClearExpressions() {
    alert_ = std::make_shared<ui::AlertView>("确定清除", "清除已下载的表情，但不会清除下载记录",
                                             std::weak_ptr<ui::AlertViewDelegate>(self()), "等等",
                                             std::vector<std::string>{"确定"});
    alert_->setTag(kClearAlertTag);
    alert_->show();
}

void ClearCacheVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only index 1 of the alert tagged kClearAlertTag clears. Any other index or tag does nothing.
    if (alertView.tag() == kClearAlertTag && buttonIndex == 1) clearDownloadExpressions();
}

void ClearCacheVC::clearDownloadExpressions() {
    // The HUD is shown on the calling thread before the work is queued, and is captured strongly
    // so it can still be hidden after the screen closes.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ClearCacheVC>(self());
    fileQueue->async([weak, hud] {
        // Only these two folders; the zip packages' store and everything else stay.
        for (const char* name : {"ExpDownload", "DataBase"}) {
            if (auto folder = documentsFolder(name)) base::FileManager::removeTreeIgnoringErrors(*folder);
        }
        base::RunLoop::main().post([weak, hud] {
            hud->setRemoveFromSuperViewOnHide(true);
            hud->hide(true, kHudHideDelay);
            // Because the re-measure goes through the serial queue, it sees the finished removal.
            base::RunLoop::main().after(kRemeasureDelay, [weak] {
                if (auto vc = weak.lock()) vc->getDownloadExpressionsSize();
            });
        });
    });
}

void ClearCacheVC::clearCacheEvent() {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto weak = std::weak_ptr<ClearCacheVC>(self());
    // The cleared size is read again the same way as after a sticker clear, with no queue
    // involved.
    net::ImageLoader::shared().clearDisk([weak, hud] {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(true, kHudHideDelay);
        base::RunLoop::main().after(kRemeasureDelay, [weak] {
            if (auto vc = weak.lock()) vc->getImageCacheSize();
        });
    });
}
