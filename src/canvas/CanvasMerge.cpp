#include "canvas/CanvasMerge.h"

#include <algorithm>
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
    void drawBand(int y0, int y1) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        std::uint8_t* rows = bitmap->data() + static_cast<std::size_t>(y0) * bitmap->stride();
        if (copyPicture) {
            std::memcpy(rows, picture.bitmap()->data() + static_cast<std::size_t>(y0) * picture.bitmap()->stride(),
                        rowBytes * static_cast<std::size_t>(y1 - y0));
        } else {
            std::memset(rows, 0, rowBytes * static_cast<std::size_t>(y1 - y0));
        }
        auto context = gfx::Context::wrapPixels(bitmap->data(), width, height, bitmap->stride(), 1.0);
        if (!context) return;
        const gfx::Rect all(0, 0, width, height);
        if (y0 > 0 || y1 < height) context->clipToRect(gfx::Rect(0, y0, width, y1 - y0));
        if (picture && !copyPicture) context->drawImage(picture, all);
        if (rahmen) context->drawImage(rahmen, all);
        drawLaidOutHierarchy(*canvas->jEditView(), *context, all);
    }
};

// The bands a merge is drawn in, the same however many threads draw them: cairo places a
// turned or scaled picture's sampling grid relative to the area it composites, so only the
// same bands on one thread and on several give the same pixels. Sixteen bands let the
// encoder start after a sixteenth of the drawing and keep pace with four workers; every band
// walks the whole layer tree (about a fifth of a millisecond each), so fewer bands would cost
// less on one thread (measured: four workers 1.66 × the bare encode with eight bands, 1.37
// with sixteen, medians of eight runs). Rows in multiples of 16 (the encoder's block rows).
int mergeBandHeight(int height) {
    const int part = (height + 15) / 16;
    return std::max(16, (part + 15) / 16 * 16);
}

// Bands drawn by `workers` threads (the calling thread when one), handed to `finished` on the
// calling thread top to bottom as soon as every band above is done, so the caller's work on
// finished rows overlaps the drawing.
void drawInBands(MergeJob& job, int workers, const std::function<void(int y0, int y1)>& finished) {
    const int bandHeight = mergeBandHeight(job.height);
    const int bands = (job.height + bandHeight - 1) / bandHeight;
    auto bandTop = [bandHeight](int band) { return band * bandHeight; };
    auto bandBottom = [&job, bandHeight](int band) { return std::min(job.height, (band + 1) * bandHeight); };
    if (workers <= 1) {
        for (int band = 0; band < bands; ++band) {
            job.drawBand(bandTop(band), bandBottom(band));
            if (finished) finished(bandTop(band), bandBottom(band));
        }
        return;
    }

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;
        int running = 0;
        std::vector<char> done;
    } shared;
    shared.done.assign(static_cast<std::size_t>(bands), 0);
    const int threads = std::min(workers, bands);
    shared.running = threads;
    MergeThreads::shared().run(threads, [&job, &shared, bands, bandTop, bandBottom] {
        for (;;) {
            int band;
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                band = shared.next < bands ? shared.next++ : -1;
            }
            if (band < 0) break;
            job.drawBand(bandTop(band), bandBottom(band));
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.done[static_cast<std::size_t>(band)] = 1;
            shared.changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        --shared.running;
        shared.changed.notify_all();
    });
    for (int band = 0; band < bands; ++band) {
        for (;;) {
            // The band to hand over next, when no worker has taken it yet (on a busy machine a
            // worker may not get a core at once), is drawn by the calling thread instead of
            // waited for. Later bands are left to the workers: drawing one of them would hold
            // up the encoder.
            int own = -1;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                if (shared.done[static_cast<std::size_t>(band)]) break;
                if (shared.next == band) {
                    own = shared.next++;
                } else {
                    shared.changed.wait(lock, [&] { return shared.done[static_cast<std::size_t>(band)] != 0; });
                    break;
                }
            }
            job.drawBand(bandTop(own), bandBottom(own));
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.done[static_cast<std::size_t>(own)] = 1;
        }
        if (finished) finished(bandTop(band), bandBottom(band));
    }
    // The tasks refer to this frame: wait until every one has let go of it.
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.running == 0; });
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
    MergeJob job;
    if (!job.prepare(canvas, pixelWidth, pixelHeight, photo)) return {};
    MergedJpeg result;
    gfx::JpegRowEncoder encoder(pixelWidth, pixelHeight, quality);
    const gfx::Bitmap& bitmap = *job.bitmap;
    // Rows go to the encoder while they are still in the cache, and, with workers, while the
    // bands below are being drawn.
    drawInBands(job, mergeWorkerCount(options), [&](int y0, int y1) {
        encoder.writeRows(bitmap.data() + static_cast<std::size_t>(y0) * bitmap.stride(), bitmap.stride(), y1 - y0);
    });
    result.jpeg = encoder.finish();
    result.image = gfx::Image(std::move(job.bitmap));
    return result;
}

}  // namespace canvas
