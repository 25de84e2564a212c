// Rendering a view tree the way a comic merge does, beside the JPEG encode it feeds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

// 20 views on a 375-pt square: labels with Chinese text, pictures, turned and mirrored layers,
// rounded and bordered cards.
std::shared_ptr<ui::View> makeTree() {
    // The tree is built once per benchmark, before its timing loop, so only rendering or encoding
    // is measured.
    auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 375));
    root->setBackgroundColor(gfx::Color::white());
    // One picture is made here and set on every image view rather than one per view.
    const gfx::Image picture = gfx::Image::filled(240, 240, gfx::Color::fromHex(0xF57B6E), 2.0);
    for (int i = 0; i < 20; ++i) {
        // Five columns 72 points apart and four rows 90 apart: i = 7 gives x = 10 + 2·72 = 154 and
        // y = 10 + 1·90 = 100.
        const double x = 10 + (i % 5) * 72;
        const double y = 10 + (i / 5) * 90;
        std::shared_ptr<ui::View> v;
        // The remainder by three picks the kind: i = 0 gives a label, i = 1 a picture, i = 5 a
        // bordered card.
        if (i % 3 == 0) {
            auto label = std::make_shared<ui::Label>(gfx::Rect(x, y, 70, 60));
            label->setText("今天画了一张漫画第" + std::to_string(i) + "格");
            label->setNumberOfLines(0);
            label->setFont(gfx::Font::system(13));
            v = label;
        } else if (i % 3 == 1) {
            auto image = std::make_shared<ui::ImageView>(gfx::Rect(x, y, 64, 64));
            image->setImage(picture);
            v = image;
        } else {
            v = std::make_shared<ui::View>(gfx::Rect(x, y, 64, 64));
            v->setBackgroundColor(gfx::Color::fromHex(0x87A9FF));
            v->layer()->setCornerRadius(10);
            v->layer()->setBorderWidth(2);
            v->layer()->setBorderColor(gfx::Color::black());
        }
        // The remainders by four never coincide, so a view gets at most one transform: i = 5 turns
        // by 5π/7, i = 3 is mirrored left to right.
        if (i % 4 == 1) v->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 7 * i));
        if (i % 4 == 3) v->setTransform(gfx::AffineTransform::makeScale(-1, 1));
        root->addSubview(v);
    }
    return root;
}

void BM_RenderTwentyViewsInto1200(benchmark::State& state) {
    auto tree = makeTree();
    for (auto _ : state) {
        // The whole tree is rendered again on every iteration, and the image is kept alive so the
        // render cannot be dropped.
        gfx::Image img = ui::renderViewToPixels(*tree, 1200, 1200, true);
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_RenderTwentyViewsInto1200)->Unit(benchmark::kMillisecond);

void BM_JpegEncodeOfTheRenderedTree(benchmark::State& state) {
    auto tree = makeTree();
    // Rendered once before the loop, so each iteration encodes the same pixels.
    gfx::Image img = ui::renderViewToPixels(*tree, 1200, 1200, true);
    for (auto _ : state) {
        auto data = gfx::Jpeg::encode(img, 0.7);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_JpegEncodeOfTheRenderedTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
