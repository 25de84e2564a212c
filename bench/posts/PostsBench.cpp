// Post rows at feed scale:
//  - the heights of a 1,000-post feed (Chinese texts of mixed lengths, every picture layout)
//    with the real text measurer: a cold pass that works out every record once and a warm
//    pass answered by the per-record cache, with the number of measurements of each;
//  - one frame of that feed scrolled to its middle in a plain table, 375 x 667 points drawn at
//    scale 2, the pictures already in the image loader's memory;
//  - scroll_ratio: a frame of rows with 4- and 9-picture grids right after a 150-point scroll
//    (new rows built, their pictures taken from the loader's memory, every layer drawn) over a
//    still frame of text-only rows; every grid picture is its own 600 x 600 JPEG, as in a real
//    feed, so pictures coming on screen are scaled for the first time. The same figures drawn
//    the earlier way (every picture filtered at every frame, a fresh frame copied out) stand
//    beside them as *_before;
//  - long_text_frame_ratio: frames showing a post with a very long description over frames
//    without it;
//  Pictures reach the loader's memory the app's way: their files are left in its disk cache (as
//  an earlier run leaves them), and a list's cells ask for them, so they are decoded for the
//  cells' size and kept under the key the app's own requests use. A bench whose pictures on
//  screen are not all shown fails.
//  - the first layout of a 10,000-row table of posts with a cold height cache: time and the
//    number of rows whose height was asked, with row heights estimated and without.
//
//   build/bench/posts/bench_posts   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/ThemeSharePicData.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/KeptTextLayouts.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "posts/PostRowHeightCache.h"
#include "posts/ThemeDetailCell.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kPostsBenchPhrases[] = {
    "今天画了一格漫画", "猫咪和它的纸箱", "周末去海边写生，风很大", "第一次用新笔刷",
    "这是一个关于坚持的故事：每天一画，一年三百六十五格", "哈哈", "大家觉得这个配色怎么样？",
    "地铁上看到的一幕，忍不住画下来了，希望你们也喜欢", "🐱", "连载第十二话",
};

std::string postsBenchText(int seed, int pieces) {
    std::string out;
    for (int i = 0; i < pieces; ++i) out += kPostsBenchPhrases[(seed * 7 + i * 3) % 10];
    return out;
}

// Every row layout in turn: no picture, one (ordinary, over-long), two to nine, the comic
// type; with and without a description, a topic line and a best comment.
std::vector<std::shared_ptr<VidoraAndShareData>> postsBenchFeed(int count, const std::string& pictureBase) {
    std::vector<std::shared_ptr<VidoraAndShareData>> feed;
    for (int i = 0; i < count; ++i) {
        auto d = std::make_shared<VidoraAndShareData>();
        d->article_id = 1000 + i;
        d->user_id_art = 500 + i % 37;
        d->nickName_art = "画手" + std::to_string(i % 37);
        d->type = i % 5 == 0 ? 4 : 6;
        d->file_count = d->type == 4 ? 1 : i % 10;
        for (int p = 0; p < d->file_count; ++p) {
            auto pic = std::make_shared<ThemeSharePicData>();
            pic->path_t = pictureBase + std::to_string((i + p) % 8) + ".jpg";
            pic->overSize = d->file_count == 1 && i % 3 == 0 ? 1 : 0;
            d->picList.push_back(pic);
        }
        // Each record its own texts, so the cold pass really measures every one.
        if (i % 4 != 3) d->description_art = postsBenchText(i, 1 + i % 6) + "（第" + std::to_string(i) + "格）";
        d->isTopic = i % 3 == 1;
        if (d->isTopic) d->name = "每日一画";
        d->isComment = i % 2 == 0;
        if (d->isComment) {
            d->nickName = "小明";
            d->content = postsBenchText(i + 5, 1 + i % 4) + std::to_string(i);
            d->comment_id = 9000 + i;
        }
        d->create_time = "2016-06-10 10:20:00";
        d->isTimeShow = true;
        d->like_count = i % 50;
        d->comment_count = i % 9;
        d->share_count = i % 4;
        feed.push_back(std::move(d));
    }
    return feed;
}

void BM_PostRowHeights1000(benchmark::State& state) {
    const auto feed = postsBenchFeed(1000, "http://127.0.0.1:9/pics/");
    double coldMs = 0, warmMs = 0;
    std::size_t coldMeasured = 0, warmMeasured = 0;
    for (auto _ : state) {
        // A fresh measurer too, so that the cold pass measures every text.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        PostRowHeightCache cache;
        const auto t0 = Clock::now();
        double sum = 0;
        for (const auto& d : feed) sum += cache.height(*d);
        const auto t1 = Clock::now();
        coldMeasured = cache.measurements();
        for (const auto& d : feed) sum += cache.height(*d);
        const auto t2 = Clock::now();
        warmMeasured = cache.measurements() - coldMeasured;
        benchmark::DoNotOptimize(sum);
        coldMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        warmMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["cold_ms"] = coldMs;
    state.counters["warm_ms"] = warmMs;
    state.counters["cold_measurements"] = static_cast<double>(coldMeasured);
    state.counters["warm_measurements"] = static_cast<double>(warmMeasured);
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_PostRowHeights1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A data root of the bench's own, and a fresh loader under it.
std::filesystem::path postsBenchRoot(const std::string& name) {
    const auto root = std::filesystem::temp_directory_path() / ("zgb-posts-" + name + "-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    net::ImageLoader::setShared(nullptr);
    return root;
}

// Leaves a picture's file in the loader's disk cache, as an earlier run would have: the loader
// finds it there when a view asks, decodes it for that view's size and keeps it in memory under
// the key of the app's own requests (the address and the size).
void postsBenchOnDisk(const std::string& url, const std::string& bytes) {
    auto& cache = net::ImageLoader::shared().cache();
    const auto path = cache.pathForKey(url);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return;
    std::filesystem::create_directories(cache.folder(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string postsBenchJpeg(const gfx::Image& image) {
    const auto jpeg = gfx::Jpeg::encode(image, 0.8);
    return std::string(jpeg.begin(), jpeg.end());
}

// The authors' avatars of postsBenchRows.
void postsBenchAvatarsOnDisk(const std::string& base) {
    for (int i = 0; i < 37; ++i) {
        postsBenchOnDisk(base + "avatar" + std::to_string(i) + ".jpg",
                         postsBenchJpeg(gfx::Image::filled(200, 200, gfx::Color::fromHex(0xC0A080 + static_cast<unsigned>(i) * 0x030507), 1.0)));
    }
}

// Picture views of a list's rows on screen, and how many of them show a picture.
template <class Cells>
std::pair<int, int> postsBenchPicturesShown(const Cells& cells) {
    int views = 0, shown = 0;
    std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
        for (const auto& sub : v.subviews()) {
            if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(sub); iv && !iv->isHidden()) {
                ++views;
                shown += iv->image() ? 1 : 0;
            }
            walk(*sub);
        }
    };
    for (const auto& cell : cells) {
        auto row = std::static_pointer_cast<ThemeDetailCell>(cell);
        walk(*row->picBackView);
    }
    return {views, shown};
}

// A plain screen with one table of post rows.
class PostsBenchFeedScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::shared_ptr<VidoraAndShareData>> posts;
    std::shared_ptr<ui::TableView> table;
    PostRowHeightCache* heights = &PostRowHeightCache::shared();
    std::size_t heightsAsked = 0;
    double estimatedRowHeight = -1;  // < 0: the table's own setting

    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        if (estimatedRowHeight >= 0) table->setEstimatedRowHeight(estimatedRowHeight);
        auto self = std::dynamic_pointer_cast<PostsBenchFeedScreen>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(table);
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(t.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<ThemeDetailCell>();
        cell->setVidOraAndShareData(posts[static_cast<size_t>(ip.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        ++heightsAsked;
        return heights->height(*posts[static_cast<size_t>(ip.row)]);
    }
    // As the feeds know their rows: by the post's number.
    std::string identityForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        return std::to_string(posts[static_cast<size_t>(ip.row)]->article_id);
    }
};

void BM_PostFeedScrollFrame375(benchmark::State& state) {
    const auto root = postsBenchRoot("bench");
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    // The pictures are in the loader's memory already, as after a first scroll.
    const std::string base = "http://127.0.0.1:9/pics/";
    for (int i = 0; i < 8; ++i) {
        postsBenchOnDisk(base + std::to_string(i) + ".jpg",
                         postsBenchJpeg(gfx::Image::filled(300, 300, gfx::Color::fromHex(0x87A9FF + static_cast<unsigned>(i) * 0x101010), 1.0)));
    }
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto screen = std::make_shared<PostsBenchFeedScreen>();
    screen->posts = postsBenchFeed(1000, base);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // The middle of the feed.
    double y = 0;
    for (size_t i = 0; i < 500; ++i) y += PostRowHeightCache::shared().height(*screen->posts[i]);
    screen->table->setContentOffset({0, y});
    screen->table->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();  // the pictures' completions
    for (auto _ : state) {
        gfx::Image frame = ui::renderViewToPixels(*window, 750, 1334, true);
        benchmark::DoNotOptimize(frame);
    }
    const auto [pictures, shown] = postsBenchPicturesShown(screen->table->visibleCells());
    state.counters["rows_on_screen"] = static_cast<double>(screen->table->visibleCells().size());
    state.counters["pictures_on_screen"] = pictures;
    state.counters["pictures_shown"] = shown;
    if (pictures == 0 || shown != pictures) state.SkipWithError("pictures on screen are not shown");
    window.reset();
    screen.reset();
    gfx::TextMeasurer::setCurrent(nullptr);
    net::ImageLoader::setShared(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PostFeedScrollFrame375)->Unit(benchmark::kMillisecond);

double postsBenchCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A comic page as the service serves post pictures: 600 x 600, two to four panels of shapes
// and a line of text, through JPEG.
gfx::Image postsBenchPage(int seed) {
    auto c = gfx::Context::create({600, 600}, 1.0, true);
    c->setFillColor(gfx::Color::white());
    c->fillRect({0, 0, 600, 600});
    const int panels = 2 + seed % 3;
    const double h = 600.0 / panels;
    for (int p = 0; p < panels; ++p) {
        const gfx::Rect r(12, p * h + 8, 576, h - 16);
        c->setFillColor(gfx::Color::fromHex(0x87A9FF + static_cast<unsigned>((seed * 5 + p) % 8) * 0x13110F));
        c->fillRect(r);
        c->setFillColor(gfx::Color::fromHex(0xFFE0B0));
        c->fillEllipse(gfx::Rect(r.x() + 40 + (seed * 37 + p * 91) % 300, r.y() + 10, h * 0.6, h * 0.6));
        c->setStrokeColor(gfx::Color::black());
        c->setLineWidth(4);
        c->strokeRect(r);
        c->drawText(kPostsBenchPhrases[(seed + p) % 10], gfx::Point{r.x() + 20, r.maxY() - 50}, gfx::Font::system(28),
                    gfx::Color::black());
    }
    const auto jpeg = gfx::Jpeg::encode(c->makeImage(), 0.8);
    return gfx::Image::fromData(std::span<const std::uint8_t>(jpeg.data(), jpeg.size()));
}

// Rows of 4- and 9-picture grids (every picture its own address), or rows of text only; the
// authors' avatars in both.
std::vector<std::shared_ptr<VidoraAndShareData>> postsBenchRows(int count, const std::string& base, bool grids) {
    auto feed = postsBenchFeed(count, base);
    for (int i = 0; i < count; ++i) {
        auto& d = *feed[static_cast<size_t>(i)];
        d.type = 6;
        d.file_count = grids ? (i % 2 ? 9 : 4) : 0;
        d.picList.clear();
        for (int p = 0; p < d.file_count; ++p) {
            auto pic = std::make_shared<ThemeSharePicData>();
            pic->path_t = base + "g" + std::to_string(i) + "_" + std::to_string(p) + ".jpg";
            d.picList.push_back(pic);
        }
        d.path_square = base + "avatar" + std::to_string(i % 37) + ".jpg";
    }
    return feed;
}

struct PostsBenchTimes {
    std::vector<double> wall, cpu;
    double mean(const std::vector<double>& v) const {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    }
    double p90(std::vector<double> v) const {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * 9 / 10)];
    }
};

// A frame the earlier way: a fresh context, the window drawn, its pixels copied out.
gfx::Image postsBenchFrameBefore(ui::Window& window) {
    auto context = gfx::Context::create({375, 667}, 2, true);
    window.layoutIfNeeded();
    window.layer()->renderContents(*context);
    return context->makeImage();
}

gfx::Image postsBenchFrame(ui::Window& window, bool before) {
    return before ? postsBenchFrameBefore(window) : ui::renderViewToPixels(window, 750, 1334, true);
}

struct PostsBenchList {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PostsBenchFeedScreen> screen;
    explicit PostsBenchList(std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
        window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        screen = std::make_shared<PostsBenchFeedScreen>();
        screen->posts = std::move(posts);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
};

void BM_PostFeedScrollRatio(benchmark::State& state) {
    const auto root = postsBenchRoot("ratio");
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    const std::string base = "http://127.0.0.1:9/pics/";
    postsBenchAvatarsOnDisk(base);
    std::vector<std::string> pages;
    for (int i = 0; i < 8; ++i) pages.push_back(postsBenchJpeg(postsBenchPage(i)));
    const std::size_t keptCapacity = gfx::ScaledPictures::shared().capacity();

    PostsBenchList text(postsBenchRows(400, base, false));
    const auto gridPosts = postsBenchRows(3000, base, true);
    PostsBenchList grid(gridPosts);
    // The same rows in a window of their own, shown where the grid goes next and never drawn:
    // its cells ask for the pictures the grid's rows will, so those are in the loader's memory
    // (decoded on its workers, kept at the cells' size) when the grid gets there, as after a
    // first scroll. Not timed.
    PostsBenchList ahead(gridPosts);
    std::vector<double> rowTops{0};
    for (const auto& d : gridPosts) rowTops.push_back(rowTops.back() + PostRowHeightCache::shared().height(*d));
    text.screen->table->setContentOffset({0, 20000});
    text.window->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();

    long servedUpTo = -1;
    auto serve = [&](double y) {
        // Files of the rows that reach the screen at y and the row below.
        const auto last = static_cast<long>(std::upper_bound(rowTops.begin(), rowTops.end(), y + 667) - rowTops.begin());
        const auto first = std::max(servedUpTo + 1, static_cast<long>(std::upper_bound(rowTops.begin(), rowTops.end(), y) - rowTops.begin()) - 1);
        for (long r = first; r <= std::min<long>(last, static_cast<long>(gridPosts.size()) - 1); ++r) {
            servedUpTo = r;
            const auto& d = *gridPosts[static_cast<size_t>(r)];
            for (std::size_t p = 0; p < d.picList.size(); ++p) {
                postsBenchOnDisk(*d.picList[p]->path_t, pages[(static_cast<std::size_t>(r) + p) % 8]);
            }
        }
        ahead.screen->table->setContentOffset({0, y});
        ahead.window->layoutIfNeeded();
        base::RunLoop::main().runUntilIdle();
    };

    constexpr int kFrames = 30;
    double y = 3000;
    PostsBenchTimes still[2], scroll[2];  // [0] now, [1] the earlier way
    for (auto _ : state) {
        // The earlier way first, so that what is kept at the end is what drawing now keeps.
        for (int mode = 1; mode >= 0; --mode) {
            const bool before = mode == 1;
            gfx::ScaledPictures::shared().setCapacity(before ? 0 : keptCapacity);
            for (int f = 0; f < kFrames; ++f) {
                const double c0 = postsBenchCpuMs();
                const auto t0 = Clock::now();
                gfx::Image frame = postsBenchFrame(*text.window, before);
                benchmark::DoNotOptimize(frame);
                still[mode].wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                still[mode].cpu.push_back(postsBenchCpuMs() - c0);
            }
            serve(y);
            grid.screen->table->setContentOffset({0, y});
            grid.window->layoutIfNeeded();
            base::RunLoop::main().runUntilIdle();
            for (int f = 0; f < kFrames; ++f) {
                y += 150;
                serve(y);
                const double c0 = postsBenchCpuMs();
                const auto t0 = Clock::now();
                grid.screen->table->setContentOffset({0, y});
                grid.window->layoutIfNeeded();
                base::RunLoop::main().runUntilIdle();
                gfx::Image frame = postsBenchFrame(*grid.window, before);
                benchmark::DoNotOptimize(frame);
                scroll[mode].wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                scroll[mode].cpu.push_back(postsBenchCpuMs() - c0);
            }
            y += 2000;  // the next pass meets rows (and pictures) it has not seen
        }
    }
    // Every grid picture on screen at the end is shown, none missing from the loader.
    const auto [gridPictures, shownPictures] = postsBenchPicturesShown(grid.screen->table->visibleCells());
    state.counters["grid_pictures_on_screen"] = gridPictures;
    state.counters["grid_pictures_shown"] = shownPictures;
    if (gridPictures == 0 || shownPictures != gridPictures) state.SkipWithError("grid pictures on screen are not shown");
    state.counters["kept_pictures"] = static_cast<double>(gfx::ScaledPictures::shared().count());
    state.counters["kept_MiB"] = static_cast<double>(gfx::ScaledPictures::shared().byteSize()) / (1 << 20);
    gfx::ScaledPictures::shared().setCapacity(keptCapacity);
    const char* suffix[2] = {"", "_before"};
    for (int m = 0; m < 2; ++m) {
        const std::string s = suffix[m];
        const PostsBenchTimes& a = scroll[m];
        const PostsBenchTimes& b = still[m];
        state.counters["scroll_ratio" + s] = a.mean(a.wall) / b.mean(b.wall);
        state.counters["scroll_ratio_cpu" + s] = a.mean(a.cpu) / b.mean(b.cpu);
        state.counters["grid_scroll_ms" + s] = a.mean(a.wall);
        state.counters["grid_scroll_p90_ms" + s] = a.p90(a.wall);
        state.counters["grid_scroll_cpu_ms" + s] = a.mean(a.cpu);
        state.counters["text_still_ms" + s] = b.mean(b.wall);
        state.counters["text_still_cpu_ms" + s] = b.mean(b.cpu);
    }
    text.window.reset();
    text.screen.reset();
    grid.window.reset();
    grid.screen.reset();
    ahead.window.reset();
    ahead.screen.reset();
    gfx::TextMeasurer::setCurrent(nullptr);
    net::ImageLoader::setShared(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PostFeedScrollRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// A post whose description is long (0: 64 KB of Chinese, one paragraph 20 screens tall; 1:
// 5,000 short lines, 175 screens) coming into a list of text rows from below and scrolled
// into, 150 points a frame, beside the same frames of the list with an ordinary post there:
// long_text_frame_ratio is the mean CPU of a frame showing it over one without (wall beside).
// Every pass starts with no text kept, so its first frames lay it out.
void BM_PostFeedLongText(benchmark::State& state) {
    const bool lines = state.range(0) != 0;
    const auto root = postsBenchRoot("long");
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    const std::string base = "http://127.0.0.1:9/pics/";
    postsBenchAvatarsOnDisk(base);
    std::string description;
    if (lines) {
        for (int i = 0; i < 4999; ++i) description += "画\n";
        description += "画";
    } else {
        while (description.size() < 65536) description += postsBenchText(static_cast<int>(description.size()) % 10, 1) + "，";
    }
    constexpr int kRow = 150;
    auto withLong = postsBenchRows(300, base, false);
    withLong[kRow]->description_art = description;
    PostsBenchList probe(std::move(withLong));
    PostsBenchList reference(postsBenchRows(300, base, false));
    double top = 0;
    for (int i = 0; i < kRow; ++i) top += PostRowHeightCache::shared().height(*probe.screen->posts[static_cast<size_t>(i)]);
    base::RunLoop::main().runUntilIdle();

    constexpr int kFrames = 40;
    PostsBenchTimes times[2];  // [0] with the long post, [1] without
    std::uint64_t laidOut[2] = {0, 0};
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            PostsBenchList& list = which == 0 ? probe : reference;
            gfx::KeptTextLayouts::removeAll();
            // The row's top just below the screen.
            double y = top - 667 - 10;
            list.screen->table->setContentOffset({0, y});
            list.window->layoutIfNeeded();
            base::RunLoop::main().runUntilIdle();
            const auto bytes0 = gfx::TextMeasurer::laidOutBytes();
            gfx::Image still = postsBenchFrame(*list.window, false);
            benchmark::DoNotOptimize(still);
            for (int f = 0; f < kFrames; ++f) {
                y += 150;
                const double c0 = postsBenchCpuMs();
                const auto t0 = Clock::now();
                list.screen->table->setContentOffset({0, y});
                list.window->layoutIfNeeded();
                base::RunLoop::main().runUntilIdle();
                gfx::Image frame = postsBenchFrame(*list.window, false);
                benchmark::DoNotOptimize(frame);
                times[which].wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                times[which].cpu.push_back(postsBenchCpuMs() - c0);
            }
            laidOut[which] = gfx::TextMeasurer::laidOutBytes() - bytes0;
        }
    }
    state.counters["long_text_frame_ratio"] = times[0].mean(times[0].cpu) / times[1].mean(times[1].cpu);
    state.counters["long_text_frame_ratio_wall"] = times[0].mean(times[0].wall) / times[1].mean(times[1].wall);
    state.counters["frame_cpu_ms"] = times[0].mean(times[0].cpu);
    state.counters["frame_ms"] = times[0].mean(times[0].wall);
    state.counters["frame_p90_ms"] = times[0].p90(times[0].wall);
    state.counters["reference_cpu_ms"] = times[1].mean(times[1].cpu);
    state.counters["reference_ms"] = times[1].mean(times[1].wall);
    state.counters["laid_out_KiB_per_frame"] = static_cast<double>(laidOut[0]) / kFrames / 1024;
    state.counters["reference_laid_out_KiB_per_frame"] = static_cast<double>(laidOut[1]) / kFrames / 1024;
    probe.window.reset();
    probe.screen.reset();
    reference.window.reset();
    reference.screen.reset();
    gfx::TextMeasurer::setCurrent(nullptr);
    net::ImageLoader::setShared(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PostFeedLongText)->ArgName("lines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first layout of a 10,000-post table, heights worked out cold (a fresh measurer and
// height cache), with row heights estimated past the screen and without (every row asked).
void BM_PostFeedFirstLayout10000(benchmark::State& state) {
    const bool estimated = state.range(0) != 0;
    const auto feed = postsBenchFeed(10000, "http://127.0.0.1:9/pics/");
    std::size_t asked = 0;
    double ms = 0;
    for (auto _ : state) {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        PostRowHeightCache heights;
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        auto screen = std::make_shared<PostsBenchFeedScreen>();
        screen->posts = feed;
        screen->heights = &heights;
        if (!estimated) screen->estimatedRowHeight = 0;
        const auto t0 = Clock::now();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        asked = screen->heightsAsked;
        window.reset();
        screen.reset();
    }
    state.counters["first_layout_ms"] = ms;
    state.counters["heights_asked"] = static_cast<double>(asked);
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_PostFeedFirstLayout10000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// The turns after that first layout while the list rests: the rows below are asked a slice a
// turn. What a turn costs at most (wall and CPU: it must stay well within a frame) and what
// all of them cost, with the rows they asked.
void BM_PostFeedRestingTurns10000(benchmark::State& state) {
    const auto feed = postsBenchFeed(10000, "http://127.0.0.1:9/pics/");
    std::size_t asked = 0;
    int turns = 0;
    double maxWall = 0, maxCpu = 0, maxLaterCpu = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        PostRowHeightCache heights;
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        auto screen = std::make_shared<PostsBenchFeedScreen>();
        screen->posts = feed;
        screen->heights = &heights;
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        const std::size_t first = screen->heightsAsked;
        turns = 0;
        maxWall = maxCpu = maxLaterCpu = wall = cpu = 0;
        for (;;) {
            const auto t0 = Clock::now();
            const double c0 = postsBenchCpuMs();
            const bool ran = base::RunLoop::main().runOnce(0);
            window->layoutIfNeeded();
            const double w = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const double c = postsBenchCpuMs() - c0;
            if (!ran || turns >= 1000) break;
            ++turns;
            maxWall = std::max(maxWall, w);
            maxCpu = std::max(maxCpu, c);
            // The first slice also meets the text styles the first screen had none of (fonts
            // loaded once for the process): the turns after it are the steady cost.
            if (turns > 1) maxLaterCpu = std::max(maxLaterCpu, c);
            wall += w;
            cpu += c;
        }
        asked = screen->heightsAsked - first;
        window.reset();
        screen.reset();
    }
    state.counters["turns"] = turns;
    state.counters["rows_asked"] = static_cast<double>(asked);
    state.counters["turn_max_ms"] = maxWall;
    state.counters["turn_max_cpu_ms"] = maxCpu;
    state.counters["later_turn_max_cpu_ms"] = maxLaterCpu;
    state.counters["all_turns_ms"] = wall;
    state.counters["all_turns_cpu_ms"] = cpu;
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_PostFeedRestingTurns10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A page arriving at the end of a long feed (990 posts read, 10 more): the turn that reloads
// the rows and lays out the screen, the list resting at its end as a pull-up leaves it, beside
// the same reload at the top of the list (which asks only the rows of the first screen). The
// rows down to the one read are asked again, their heights from the row cache.
void BM_PostFeedPageAtTheEnd1000(benchmark::State& state) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    const auto feed = postsBenchFeed(1000, "http://127.0.0.1:9/pics/");
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto screen = std::make_shared<PostsBenchFeedScreen>();
    screen->posts.assign(feed.begin(), feed.begin() + 990);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();
    PostsBenchTimes atEnd, atTop;
    std::size_t askedAtEnd = 0, askedAtTop = 0;
    double shift = 0;
    for (auto _ : state) {
        for (int top = 0; top < 2; ++top) {
            screen->posts.assign(feed.begin(), feed.begin() + 990);
            screen->table->reloadData();
            window->layoutIfNeeded();
            base::RunLoop::main().runUntilIdle();
            screen->table->setContentOffset(top ? screen->table->minimumContentOffset() : screen->table->maximumContentOffset());
            window->layoutIfNeeded();
            const double before = screen->table->rectForRowAtIndexPath({0, 985}).y() - screen->table->contentOffset().y;
            screen->posts = feed;
            const std::size_t asked0 = screen->heightsAsked;
            const double c0 = postsBenchCpuMs();
            const auto t0 = Clock::now();
            screen->table->reloadData();
            window->layoutIfNeeded();
            (top ? atTop : atEnd).wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            (top ? atTop : atEnd).cpu.push_back(postsBenchCpuMs() - c0);
            (top ? askedAtTop : askedAtEnd) = screen->heightsAsked - asked0;
            if (!top) shift = screen->table->rectForRowAtIndexPath({0, 985}).y() - screen->table->contentOffset().y - before;
            base::RunLoop::main().runUntilIdle();
        }
    }
    state.counters["page_at_end_ms"] = atEnd.mean(atEnd.wall);
    state.counters["page_at_end_cpu_ms"] = atEnd.mean(atEnd.cpu);
    state.counters["page_at_top_ms"] = atTop.mean(atTop.wall);
    state.counters["page_at_top_cpu_ms"] = atTop.mean(atTop.cpu);
    state.counters["end_over_top_cpu"] = atEnd.mean(atEnd.cpu) / atTop.mean(atTop.cpu);
    state.counters["end_over_top_wall"] = atEnd.mean(atEnd.wall) / atTop.mean(atTop.wall);
    state.counters["heights_asked_at_end"] = static_cast<double>(askedAtEnd);
    state.counters["heights_asked_at_top"] = static_cast<double>(askedAtTop);
    state.counters["row_read_moved_pt"] = shift;
    window.reset();
    screen.reset();
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_PostFeedPageAtTheEnd1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
