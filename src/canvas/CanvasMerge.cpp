#include "canvas/CanvasMerge.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace canvas {

namespace {

// The drawing of drawViewHierarchyInRect on a tree already laid out: it only reads the views,
// so bands can draw it on several threads at once.
void drawLaidOutHierarchy(const ui::View& view, gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect b = view.bounds();
    if (b.width() <= 0 || b.height() <= 0 || view.isHidden()) return;
    context.save();
    context.translateBy(rect.x(), rect.y());
    context.scaleBy(rect.width() / b.width(), rect.height() / b.height());
    context.translateBy(-b.x(), -b.y());
    const bool group = view.alpha() < 1.0;
    if (group) context.beginTransparencyGroup();
    view.layer()->renderContents(context);
    if (group) context.endTransparencyGroup(view.alpha());
    context.restore();
}

}  // namespace

void drawViewHierarchyInRect(const ui::View& view, gfx::Context& context, const gfx::Rect& rect) {
    if (view.bounds().width() <= 0 || view.bounds().height() <= 0 || view.isHidden()) return;
    const_cast<ui::View&>(view).layoutIfNeeded();
    drawLaidOutHierarchy(view, context, rect);
}

namespace {

constexpr int kMergeMaxWorkers = 4;

// Drawing threads kept for the life of the process: pango keeps a font map per thread, so a
// thread that has drawn text once finds its fonts loaded the next time.
class MergeThreads {
public:
    static MergeThreads& shared() {
        static MergeThreads threads;
        return threads;
    }

    // Runs `task` once on each of `count` pool threads (at most kMergeMaxWorkers); returns at
    // once. The caller waits for the tasks by its own means.
    void run(int count, const std::function<void()>& task) {
        std::lock_guard<std::mutex> lock(mutex_);
        while (static_cast<int>(threads_.size()) < count) threads_.emplace_back([this] { loop(); });
        for (int i = 0; i < count; ++i) queue_.push_back(task);
        wake_.notify_all();
    }

    ~MergeThreads() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// One merge: what to draw, read by every band (the view tree is laid out beforehand and only
// read while bands are drawn), and the bitmap the bands draw into.
struct MergeJob {
    VidOraEditView* canvas = nullptr;
    int width = 0;
    int height = 0;
    gfx::Image picture;
    gfx::Image rahmen;
    std::shared_ptr<gfx::Bitmap> bitmap;
    bool copyPicture = false;

    bool prepare(VidOraEditView& view, int w, int h, const gfx::Image& photo) {
        canvas = &view;
        width = w;
        height = h;
        bitmap = gfx::Bitmap::createUninitialized(w, h);
        if (!bitmap) return false;
        view.clearAllEditMode();
        view.jEditView()->layoutIfNeeded();
        picture = photo ? photo : view.backPictureImageView()->image();
        rahmen = view.rahmenImageView()->image();
        // Over a clear bitmap, a same-size upright photo drawn at scale 1 lands pixel for pixel:
        // compositing it would give exactly its pixels, so they are copied.
        copyPicture = picture && picture.pixelWidth() == w && picture.pixelHeight() == h &&
                      picture.orientation() == gfx::ImageOrientation::Up && !picture.isStretchable();
        return true;
    }

    // Rows [y0, y1): photo, frame picture, layers, clipped to the band, into the shared bitmap.
    // `context` is the drawing thread's own over the bitmap, made on its first band and kept
    // for the next: its Pango context and text layouts are made once per thread, not per band.
    void drawBand(int y0, int y1, std::unique_ptr<gfx::Context>& context) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        std::uint8_t* rows = bitmap->data() + static_cast<std::size_t>(y0) * bitmap->stride();
        if (copyPicture) {
            std::memcpy(rows, picture.bitmap()->data() + static_cast<std::size_t>(y0) * picture.bitmap()->stride(),
                        rowBytes * static_cast<std::size_t>(y1 - y0));
        } else {
            std::memset(rows, 0, rowBytes * static_cast<std::size_t>(y1 - y0));
        }
        if (!context) context = gfx::Context::wrapPixels(bitmap->data(), width, height, bitmap->stride(), 1.0);
        if (!context) return;
        const gfx::Rect all(0, 0, width, height);
        context->save();
        if (y0 > 0 || y1 < height) context->clipToRect(gfx::Rect(0, y0, width, y1 - y0));
        if (picture && !copyPicture) context->drawImage(picture, all);
        if (rahmen) context->drawImage(rahmen, all);
        drawLaidOutHierarchy(*canvas->jEditView(), *context, all);
        context->restore();
    }
};

// The bands a merge is drawn and compressed in, the same however many threads draw them:
// cairo places a turned or scaled picture's sampling grid relative to the area it
// composites, so only the same bands on one thread and on several give the same pixels, and
// the JPEG's restart markers sit between the same rows. Each band costs a walk of the whole
// layer tree and a compressor of its own, so fewer bands cost less; enough of them keep four
// threads busy to the end (1200 rows, four workers: 1.12–1.44 × the bare encode with eight
// bands, 1.23–1.25 with twelve, 1.37–1.43 with sixteen). Rows in multiples of 16 (the
// encoder's block rows).
constexpr int kMergeBands = 12;

int mergeBandHeight(int height) {
    const int part = (height + kMergeBands - 1) / kMergeBands;
    return std::max(16, (part + 15) / 16 * 16);
}

// Bands drawn by `workers` threads, the calling thread one of them. `drawn(band, y0, y1)` runs
// on the thread that drew the band, right after it, while its rows are still in that core's
// cache.
void drawInBands(MergeJob& job, int workers, const std::function<void(int band, int y0, int y1)>& drawn) {
    const int bandHeight = mergeBandHeight(job.height);
    const int bands = (job.height + bandHeight - 1) / bandHeight;
    std::atomic<int> next{0};
    auto work = [&job, &drawn, &next, bands, bandHeight] {
        std::unique_ptr<gfx::Context> context;
        for (int band = next++; band < bands; band = next++) {
            const int y0 = band * bandHeight;
            const int y1 = std::min(job.height, y0 + bandHeight);
            job.drawBand(y0, y1, context);
            if (drawn) drawn(band, y0, y1);
        }
    };
    const int helpers = std::min(workers, bands) - 1;
    if (helpers <= 0) {
        work();
        return;
    }
    struct Running {
        std::mutex mutex;
        std::condition_variable changed;
        int count = 0;
    } running;
    running.count = helpers;
    MergeThreads::shared().run(helpers, [&work, &running] {
        work();
        std::lock_guard<std::mutex> lock(running.mutex);
        --running.count;
        running.changed.notify_all();
    });
    work();
    // The tasks refer to this frame: wait until every one has let go of it.
    std::unique_lock<std::mutex> lock(running.mutex);
    running.changed.wait(lock, [&running] { return running.count == 0; });
}

}  // namespace

int mergeWorkerCount(const MergeOptions& options) {
    if (options.workers > 0) return std::min(options.workers, kMergeMaxWorkers);
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, kMergeMaxWorkers);
}

gfx::Image mergeCanvas(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const gfx::Image& photo,
                       const MergeOptions& options) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    MergeJob job;
    if (!job.prepare(canvas, pixelWidth, pixelHeight, photo)) return {};
    drawInBands(job, mergeWorkerCount(options), nullptr);
    return gfx::Image(std::move(job.bitmap));
}

MergedJpeg mergeCanvasJpeg(VidOraEditView& canvas, int pixelWidth, int pixelHeight, double quality,
                           const gfx::Image& photo, const MergeOptions& options) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {};
    MergedJpeg result;
    const int bandHeight = mergeBandHeight(pixelHeight);
    if (!gfx::JpegBandEncoder::supports(pixelWidth, pixelHeight, bandHeight)) {
        result.image = mergeCanvas(canvas, pixelWidth, pixelHeight, photo, options);
        if (result.image) result.jpeg = gfx::Jpeg::encode(result.image, quality);
        return result;
    }
    MergeJob job;
    if (!job.prepare(canvas, pixelWidth, pixelHeight, photo)) return {};
    gfx::JpegBandEncoder encoder(pixelWidth, pixelHeight, bandHeight, quality);
    const gfx::Bitmap& bitmap = *job.bitmap;
    // Each band is compressed by the thread that drew it, so the encode is shared out like the
    // drawing instead of trailing it on one thread.
    drawInBands(job, mergeWorkerCount(options), [&](int band, int y0, int) {
        encoder.writeBand(band, bitmap.data() + static_cast<std::size_t>(y0) * bitmap.stride(), bitmap.stride());
    });
    result.jpeg = encoder.finish();
    result.image = gfx::Image(std::move(job.bitmap));
    return result;
}

}  // namespace canvas
