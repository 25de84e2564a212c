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
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/MergeLayerPictures.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/PlacedPicture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace canvas {

namespace {

// The view's bounds drawn into `rect`: what drawViewHierarchyInRect puts before the view's
// own drawing.
void mapViewIntoRect(const ui::View& view, gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect b = view.bounds();
    context.translateBy(rect.x(), rect.y());
    context.scaleBy(rect.width() / b.width(), rect.height() / b.height());
    context.translateBy(-b.x(), -b.y());
}

// The drawing of drawViewHierarchyInRect on a tree already laid out: it only reads the views,
// so bands can draw it on several threads at once.
void drawLaidOutHierarchy(const ui::View& view, gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect b = view.bounds();
    if (b.width() <= 0 || b.height() <= 0 || view.isHidden()) return;
    context.save();
    mapViewIntoRect(view, context, rect);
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

// ---- layer pictures
//
// Each sticker and speech bubble of the layer view is drawn once, at its place, into a picture
// of its own (a sticker sampled straight into it, a bubble drawn by its views, ahead of the
// merge), and every band composites that picture instead of walking and drawing the layer
// again. The canvas keeps the pictures (MergeLayerPictures) under keys holding everything they
// depend on, so a layer left as it was is not drawn at all at the next merge. A layer the keys
// cannot describe (a text being edited, a shadow, an animation, a view of another kind) is
// drawn the plain way.

// Pictures a merge makes and keeps at most, in pixels (four bytes each): beyond this, layers
// are drawn the plain way (a per-picture merge of a camera photo could otherwise hold a full
// picture per layer).
constexpr double kLayerPicturePixels = 8.0 * 1024 * 1024;

struct KeyWriter {
    std::string bytes;
    void put(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
    void put(double v) { put(&v, sizeof v); }
    void put(float v) { put(&v, sizeof v); }
    void put(std::int64_t v) { put(&v, sizeof v); }
    void put(std::uint64_t v) { put(&v, sizeof v); }
    void put(int v) { put(&v, sizeof v); }
    void put(bool v) { put(&v, sizeof v); }
    void put(const void* p) { put(&p, sizeof p); }
    void put(const std::string& s) {
        put(static_cast<std::uint64_t>(s.size()));
        bytes += s;
    }
    void put(const gfx::Point& p) {
        put(p.x);
        put(p.y);
    }
    void put(const gfx::Rect& r) {
        put(r.origin);
        put(r.width());
        put(r.height());
    }
    void put(const gfx::AffineTransform& t) {
        for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) put(v);
    }
    void put(const gfx::Color& c) {
        put(c.r);
        put(c.g);
        put(c.b);
        put(c.a);
    }
    void put(const gfx::Insets& i) {
        for (double v : {i.top, i.left, i.bottom, i.right}) put(v);
    }
    void put(const gfx::Image& i) {
        put(static_cast<const void*>(i.bitmap().get()));
        put(i.scale());
        put(static_cast<int>(i.orientation()));
        put(i.capInsets());
    }
};

bool layerDrawsNothing(const ui::Layer& layer) { return layer.isHidden() || !(layer.opacity() > 0); }

// A layer that draws only its view's drawing and its sublayers, at full opacity.
bool layerIsPlain(const ui::Layer& layer) {
    return layer.animationKeys().empty() && !(layer.shadowOpacity() > 0) && !layer.mask() &&
           layer.backgroundColor().isClear() && !layer.contents() && !(layer.borderWidth() > 0) &&
           !layer.masksToBounds() && layer.opacity() >= 1.0;
}

// Everything a speech bubble's drawing depends on, layer by layer; false when some of it
// cannot be told (those layers are drawn the plain way). A text being edited is never kept:
// its picture would hold what editing shows.
bool bubbleKey(const ui::Layer& layer, KeyWriter& key) {
    key.put(static_cast<const void*>(&layer));
    if (layerDrawsNothing(layer)) {
        key.put(false);
        return true;
    }
    key.put(true);
    if (!layer.animationKeys().empty() || layer.shadowOpacity() > 0 || layer.mask() ||
        layer.backgroundColor().isPattern() || layer.borderColor().isPattern()) {
        return false;
    }
    key.put(layer.bounds());
    key.put(layer.position());
    key.put(layer.anchorPoint());
    key.put(layer.affineTransform());
    key.put(layer.opacity());
    key.put(layer.backgroundColor());
    key.put(layer.cornerRadius());
    key.put(static_cast<std::uint64_t>(layer.maskedCorners()));
    key.put(layer.masksToBounds());
    key.put(layer.borderWidth());
    key.put(layer.borderColor());
    key.put(layer.contents());
    ui::View* view = layer.owningView();
    if (!view || view->layer().get() != &layer) return false;  // shapes and other plain layers
    if (auto* frame = dynamic_cast<const JTextFrameView*>(view)) {
        key.put(static_cast<std::int64_t>(frame->styleNumber()));
        const JTextFramePoint& g = frame->point();
        for (const gfx::Point& p : {g.p1, g.p2, g.p3, g.p4, g.p5}) key.put(p);
    } else if (auto* text = dynamic_cast<const ui::TextView*>(view)) {
        if (text->isEditing() || text->isFirstResponder()) return false;
        if (text->textColor().isPattern() || text->placeholderColor().isPattern()) return false;
        key.put(text->text());
        key.put(text->font().key());
        key.put(text->textColor());
        key.put(static_cast<int>(text->textAlignment()));
        key.put(text->placeholder());
        key.put(text->placeholderColor());
        key.put(text->textContainerInset());
        key.put(text->contentSize().width);
        key.put(text->contentSize().height);
    } else if (auto* image = dynamic_cast<const ui::ImageView*>(view)) {
        key.put(image->displayedImage());
        key.put(static_cast<int>(image->contentMode()));
    } else if (typeid(*view) != typeid(ui::View)) {
        return false;  // a view whose drawing is not known here
    }
    for (const auto& sub : layer.sublayers()) {
        if (!bubbleKey(*sub, key)) return false;
    }
    return true;
}

// The device pixels a layer and its sublayers can mark, `toDevice` taking the layer's own
// coordinates there: a clipping layer its bounds, otherwise what its drawing marks (measured
// by recording it) and its sublayers'.
void layerInk(const ui::Layer& layer, const gfx::AffineTransform& toDevice, gfx::Rect& box) {
    if (layerDrawsNothing(layer)) return;
    auto add = [&box](const gfx::Rect& r) {
        if (r.isNull() || r.isEmpty()) return;
        box = box.isNull() ? r : box.unionWith(r);
    };
    if (layer.masksToBounds() || !layer.backgroundColor().isClear() || layer.contents() || layer.borderWidth() > 0) {
        add(toDevice.apply(layer.bounds()));
    }
    if (layer.masksToBounds()) return;
    if (ui::View* view = layer.owningView(); view && view->layer().get() == &layer) {
        add(gfx::Context::measureInk(toDevice, [&](gfx::Context& c) { view->draw(c, layer.bounds()); }));
    }
    for (const auto& sub : layer.sublayers()) layerInk(*sub, sub->transformToSuperlayer().concat(toDevice), box);
}

// One layer of the layer view in a merge: drawn the plain way, or composited from its picture
// (kept from an earlier merge, or made before the bands).
struct LayerPlan {
    enum class Kind { Plain, Sticker, Bubble };
    Kind kind = Kind::Plain;
    const ui::Layer* layer = nullptr;
    std::string key;
    gfx::PlacedPicture picture;
    bool make = false;
    double pixels = 0;  // its picture's size, for the budget and the order of making
    // A sticker: its picture, where it lands in the picture view and how that maps to pixels.
    gfx::Image image;
    gfx::Rect rect;
    gfx::AffineTransform toDevice;
    // A bubble: the device pixels its picture covers.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A sticker layer showing its picture alone (handles and outline hidden). Ahead of a merge,
// handles and outline shown now are left out: the merge hides them.
bool planSticker(const ui::Layer& layer, const gfx::AffineTransform& layerViewToDevice, const gfx::Rect& area,
                 bool ahead, LayerPlan& plan) {
    auto* sticker = dynamic_cast<const JExpressionView*>(layer.owningView());
    if (!sticker || sticker->layer().get() != &layer || !layerIsPlain(layer)) return false;
    const ui::ImageView& imageView = *sticker->expressionImageView();
    const ui::Layer& imageLayer = *imageView.layer();
    auto editMode = [sticker](const ui::Layer* sub) {
        return sub == sticker->deleteImageView()->layer().get() || sub == sticker->zoomImageView()->layer().get() ||
               sub == sticker->mirrorImageView()->layer().get() || sub == sticker->frameLayer().get();
    };
    for (const auto& sub : layer.sublayers()) {
        if (sub.get() == &imageLayer || (ahead && editMode(sub.get()))) continue;
        if (!layerDrawsNothing(*sub)) return false;
    }
    if (layerDrawsNothing(imageLayer) || !layerIsPlain(imageLayer)) return false;
    for (const auto& sub : imageLayer.sublayers()) {
        if (!layerDrawsNothing(*sub)) return false;
    }
    const gfx::Image& image = imageView.displayedImage();
    if (!image || image.isStretchable()) return false;
    plan.kind = LayerPlan::Kind::Sticker;
    plan.image = image;
    plan.rect = ui::ImageView::imageRect(image.size(), imageLayer.bounds(), imageView.contentMode());
    plan.toDevice = imageLayer.transformToSuperlayer().concat(layer.transformToSuperlayer()).concat(layerViewToDevice);
    const gfx::Rect covered = plan.toDevice.apply(plan.rect).intersection(area);
    plan.pixels = covered.isNull() ? 0 : (covered.width() + 2) * (covered.height() + 2);
    KeyWriter key;
    key.put(std::string("sticker"));
    key.put(image);
    key.put(plan.rect);
    key.put(plan.toDevice);
    key.put(area);
    plan.key = std::move(key.bytes);
    return true;
}

// A speech bubble whose drawing the key describes.
bool planBubble(const ui::Layer& layer, const gfx::AffineTransform& layerViewToDevice, const gfx::Rect& area,
                LayerPlan& plan) {
    auto* frame = dynamic_cast<const JTextFrameView*>(layer.owningView());
    if (!frame || frame->layer().get() != &layer || !layerIsPlain(layer)) return false;
    KeyWriter key;
    key.put(std::string("bubble"));
    key.put(layerViewToDevice);
    key.put(area);
    if (!bubbleKey(layer, key)) return false;
    plan.kind = LayerPlan::Kind::Bubble;
    plan.key = std::move(key.bytes);
    return true;
}

// The device box a bubble's picture needs (found only when it has to be made).
bool measureBubble(LayerPlan& plan, const gfx::AffineTransform& layerViewToDevice, const gfx::Rect& area) {
    gfx::Rect box = gfx::Rect::null();
    layerInk(*plan.layer, plan.layer->transformToSuperlayer().concat(layerViewToDevice), box);
    if (box.isNull()) return false;
    // A pixel of room for antialiased edges, then only what the merged picture shows.
    box = gfx::Rect(box.x() - 1, box.y() - 1, box.width() + 2, box.height() + 2).intersection(area);
    if (box.isNull() || box.isEmpty()) return false;
    plan.x0 = static_cast<int>(std::floor(box.minX()));
    plan.y0 = static_cast<int>(std::floor(box.minY()));
    plan.x1 = static_cast<int>(std::ceil(box.maxX()));
    plan.y1 = static_cast<int>(std::ceil(box.maxY()));
    plan.pixels = static_cast<double>(plan.x1 - plan.x0) * (plan.y1 - plan.y0);
    return plan.x1 > plan.x0 && plan.y1 > plan.y0;
}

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
    // Only the layer pictures are made, for a merge to come (the canvas may be in edit mode).
    bool ahead = false;
    // One plan per sublayer of the layer view, in order; empty: the layer view is drawn the
    // plain way.
    std::vector<LayerPlan> plans;
    std::vector<int> toMake;  // plans whose pictures are made before the bands, largest first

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
        planLayers();
        return true;
    }

    // The layer pictures a merge at w × h will want, planned while the canvas is edited.
    void prepareAhead(VidOraEditView& view, int w, int h) {
        canvas = &view;
        width = w;
        height = h;
        ahead = true;
        view.jEditView()->layoutIfNeeded();
        planLayers();
    }

    // The transform the layer view is drawn under in every band.
    gfx::AffineTransform layerViewToDevice() const {
        const ui::View& layers = *canvas->jEditView();
        const gfx::Rect b = layers.bounds();
        return gfx::AffineTransform::makeTranslation(-b.x(), -b.y())
            .concat(gfx::AffineTransform::makeScale(width / b.width(), height / b.height()));
    }

    void planLayers() {
        MergeLayerPictures& kept = canvas->mergeLayerPictures();
        const JEditView& layers = *canvas->jEditView();
        const gfx::Rect b = layers.bounds();
        const bool plainView = b.width() > 0 && b.height() > 0 && !layers.isHidden() && layers.alpha() >= 1.0 &&
                               layerIsPlain(*layers.layer());
        if (!plainView) {
            kept.kept.clear();
            return;
        }
        const gfx::AffineTransform toDevice = layerViewToDevice();
        const gfx::Rect area(0, 0, width, height);
        double budget = kLayerPicturePixels;
        for (const auto& sub : layers.layer()->sublayers()) {
            LayerPlan plan;
            plan.layer = sub.get();
            if (!layerDrawsNothing(*sub) &&
                (planSticker(*sub, toDevice, area, ahead, plan) || planBubble(*sub, toDevice, area, plan))) {
                auto found = kept.kept.find(sub.get());
                if (found != kept.kept.end() && found->second.key == plan.key) {
                    plan.picture = found->second.picture;
                    plan.pixels = plan.picture ? plan.picture.pixels->width() * double(plan.picture.pixels->height()) : 0;
                } else if (plan.kind == LayerPlan::Kind::Bubble && !ahead) {
                    // A bubble the merge itself would have to draw costs less drawn straight
                    // into the bands than into a picture first (clearing it, then compositing it).
                    plan = LayerPlan{LayerPlan::Kind::Plain, sub.get()};
                } else if (plan.kind == LayerPlan::Kind::Bubble && !measureBubble(plan, toDevice, area)) {
                    plan = LayerPlan{LayerPlan::Kind::Plain, sub.get()};
                } else {
                    plan.make = true;
                }
                if (plan.kind != LayerPlan::Kind::Plain) {
                    if (plan.pixels > budget) {
                        plan = LayerPlan{LayerPlan::Kind::Plain, sub.get()};
                    } else {
                        budget -= plan.pixels;
                    }
                }
            }
            plans.push_back(std::move(plan));
        }
        for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
            if (plans[static_cast<std::size_t>(i)].make) toMake.push_back(i);
        }
        std::stable_sort(toMake.begin(), toMake.end(), [this](int a, int b) {
            return plans[static_cast<std::size_t>(a)].pixels > plans[static_cast<std::size_t>(b)].pixels;
        });
    }

    // Makes plan `index`'s picture; on any thread, each plan once.
    void makePicture(int index) {
        LayerPlan& plan = plans[static_cast<std::size_t>(index)];
        const gfx::Rect area(0, 0, width, height);
        if (plan.kind == LayerPlan::Kind::Sticker) {
            plan.picture = gfx::placeImage(plan.image, plan.rect, plan.toDevice, area);
            // No picture for a sticker that shows: one the sampler does not take (drawn
            // smaller than its pixels), drawn the plain way. Nothing shows: nothing to draw.
            if (!plan.picture && plan.pixels > 0) plan.kind = LayerPlan::Kind::Plain;
            return;
        }
        const int w = plan.x1 - plan.x0, h = plan.y1 - plan.y0;
        auto pixels = gfx::PlacedPixels::create(w, h, true);
        if (!pixels) {
            plan.kind = LayerPlan::Kind::Plain;
            return;
        }
        auto context = gfx::Context::wrapPixels(pixels->data(), w, h, pixels->stride(), 1.0);
        if (!context) {
            plan.kind = LayerPlan::Kind::Plain;
            return;
        }
        context->translateBy(-plan.x0, -plan.y0);
        mapViewIntoRect(*canvas->jEditView(), *context, area);
        plan.layer->render(*context);
        context.reset();
        pixels->findSpans();
        plan.picture = gfx::PlacedPicture{std::move(pixels), plan.x0, plan.y0};
    }

    // What the next merge of the canvas can use: this merge's pictures, nothing else.
    void keepPictures() {
        MergeLayerPictures& kept = canvas->mergeLayerPictures();
        kept.kept.clear();
        for (const LayerPlan& plan : plans) {
            if (plan.kind == LayerPlan::Kind::Plain) continue;
            kept.kept[plan.layer] = MergeLayerPictures::Kept{plan.key, plan.picture, plan.image};
        }
    }

    // The layer view, each layer composited from its picture or drawn; rows [y0, y1) only.
    void drawLayers(gfx::Context& context, const gfx::Rect& all, int y0, int y1) {
        const ui::View& layers = *canvas->jEditView();
        if (plans.empty()) {
            drawLaidOutHierarchy(layers, context, all);
            return;
        }
        const auto& subs = layers.layer()->sublayers();
        context.save();
        mapViewIntoRect(layers, context, all);
        for (std::size_t i = 0; i < plans.size() && i < subs.size(); ++i) {
            const LayerPlan& plan = plans[i];
            if (plan.kind == LayerPlan::Kind::Plain) {
                subs[i]->render(context);
            } else if (plan.picture && plan.picture.y < y1 && plan.picture.y + plan.picture.pixels->height() > y0) {
                context.drawPlacedPicture(plan.picture);
            }
        }
        context.restore();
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
        drawLayers(*context, all, y0, y1);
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
    const int bands = job.bitmap ? (job.height + bandHeight - 1) / bandHeight : 0;
    std::atomic<int> next{0};
    // The layer pictures to make come first, shared out like the bands; no band starts before
    // the last of them is made (a band composites every layer it crosses).
    const int pictures = static_cast<int>(job.toMake.size());
    std::atomic<int> nextPicture{0};
    struct Made {
        std::mutex mutex;
        std::condition_variable done;
        int left = 0;
    } made;
    made.left = pictures;
    auto work = [&job, &drawn, &next, &nextPicture, &made, pictures, bands, bandHeight] {
        if (pictures > 0) {
            for (int i = nextPicture++; i < pictures; i = nextPicture++) {
                job.makePicture(job.toMake[static_cast<std::size_t>(i)]);
                std::lock_guard<std::mutex> lock(made.mutex);
                if (--made.left == 0) made.done.notify_all();
            }
            std::unique_lock<std::mutex> lock(made.mutex);
            made.done.wait(lock, [&made] { return made.left == 0; });
        }
        std::unique_ptr<gfx::Context> context;
        for (int band = next++; band < bands; band = next++) {
            const int y0 = band * bandHeight;
            const int y1 = std::min(job.height, y0 + bandHeight);
            job.drawBand(y0, y1, context);
            if (drawn) drawn(band, y0, y1);
        }
    };
    const int helpers = std::min(workers, std::max(bands, pictures)) - 1;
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

void prepareMergePictures(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const MergeOptions& options) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || static_cast<std::int64_t>(pixelWidth) * pixelHeight > gfx::kMaxImagePixels) {
        return;
    }
    // Bubbles showing their handles are drawn as the merge draws them, out of edit mode, and
    // shown in it again before anything else sees them.
    std::vector<std::shared_ptr<JTextFrameView>> editing;
    for (const auto& layer : canvas.jEditView()->subviews()) {
        auto frame = std::dynamic_pointer_cast<JTextFrameView>(layer);
        if (!frame || (frame->deleteImageView()->isHidden() && frame->zoomImageView()->isHidden())) continue;
        frame->showEditMode(false);
        editing.push_back(std::move(frame));
    }
    MergeJob job;
    job.prepareAhead(canvas, pixelWidth, pixelHeight);
    if (!job.toMake.empty()) drawInBands(job, mergeWorkerCount(options), nullptr);
    job.keepPictures();
    for (const auto& frame : editing) frame->showEditMode(true);
}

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
    job.keepPictures();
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
    job.keepPictures();
    result.jpeg = encoder.finish();
    result.image = gfx::Image(std::move(job.bitmap));
    return result;
}

}  // namespace canvas
