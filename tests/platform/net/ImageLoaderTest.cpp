#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "NetTestFixture.h"

namespace fs = std::filesystem;
using net::ImageError;
using net::ImageOptions;
using net::ImageSource;
using test::FakeReply;

namespace {

std::string imgTestPng(const gfx::Color& color) {
    auto bytes = gfx::Image::filled(4, 3, color).pngData();
    return std::string(bytes.begin(), bytes.end());
}

std::string imgTestJpeg(const gfx::Color& color) {
    auto bytes = gfx::Image::filled(8, 8, color).jpegData(0.9);
    return std::string(bytes.begin(), bytes.end());
}

// The PNG with its header made to declare w × h (checksum mended): a size only the header says.
std::string imgTestDeclaring(std::string png, std::uint32_t w, std::uint32_t h) {
    for (int j = 0; j < 4; ++j) {
        png[16 + j] = static_cast<char>(w >> (24 - 8 * j));
        png[20 + j] = static_cast<char>(h >> (24 - 8 * j));
    }
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        c ^= static_cast<std::uint8_t>(png[i]);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    c = ~c;
    for (int j = 0; j < 4; ++j) png[29 + j] = static_cast<char>(c >> (24 - 8 * j));
    return png;
}

FakeReply imgTestReply(std::string bytes, std::string type = "image/png") {
    return FakeReply::text(std::move(bytes), std::move(type));
}

// JPEG is lossy: a component may move by a step or two.
bool imgTestNear(const gfx::Color& a, const gfx::Color& b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f &&
           std::abs(a.a - b.a) < 0.05f;
}

struct ImgTestResult {
    gfx::Image image;
    std::optional<ImageError> error;
    ImageSource source = ImageSource::None;
    int calls = 0;
};

class ImageLoaderTest : public NetTest {
protected:
    std::shared_ptr<net::ImageLoader> loader = std::make_shared<net::ImageLoader>();

    // One load, waited for: the completion must come exactly once, on the main thread, after
    // load() has returned.
    ImgTestResult load(const std::string& url, ImageOptions options = {}) {
        ImgTestResult out;
        bool returned = false;
        loader->load(url, options, [&](const gfx::Image& image, const std::optional<ImageError>& error,
                                       ImageSource source) {
            EXPECT_TRUE(returned) << "completion ran inside load()";
            EXPECT_TRUE(base::RunLoop::isMainThread());
            ++out.calls;
            out.image = image;
            out.error = error;
            out.source = source;
        });
        returned = true;
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.calls > 0; }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.image.isNull(), out.error.has_value());
        return out;
    }

    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : service.requests()) n += r.path == path;
        return n;
    }

    fs::path cacheFolder() const { return base::Paths::caches() / "ImageCache"; }
};

TEST_F(ImageLoaderTest, ReportsNetworkThenMemoryThenDiskAndSharesOneFetch) {
    struct Case {
        const char* path;
        std::string bytes;
        const char* type;
        gfx::Color color;
    } cases[] = {
        {"/pics/red.png", imgTestPng(gfx::Color::red()), "image/png", gfx::Color::red()},
        {"/pics/blue.jpg", imgTestJpeg(gfx::Color::blue()), "image/jpeg", gfx::Color::blue()},
    };
    // Picture hosts get no session cookie and cannot set one.
    net::CookieJar::shared().storeSetCookieHeaders({"sid=secret-session; Path=/"}, service.baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        service.replyAt(c.path, imgTestReply(c.bytes, c.type).header("Set-Cookie", "pic=1; Path=/"));
        const std::string url = service.url(c.path);

        // Two identical requests in flight: one fetch, both told "network".
        std::vector<ImageSource> sources;
        for (int i = 0; i < 2; ++i)
            loader->load(url, {}, [&](const gfx::Image& image, const auto&, ImageSource source) {
                EXPECT_FALSE(image.isNull());
                sources.push_back(source);
            });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return sources.size() == 2; }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(sources, (std::vector<ImageSource>{ImageSource::Network, ImageSource::Network}));
        EXPECT_EQ(requestsTo(c.path), 1u);
        EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Absent);

        auto memory = load(url);
        EXPECT_EQ(memory.source, ImageSource::Memory);
        EXPECT_TRUE(imgTestNear(memory.image.colorAt(1, 1), c.color));

        loader->clearMemory();
        auto disk = load(url);
        EXPECT_EQ(disk.source, ImageSource::Disk);
        EXPECT_TRUE(imgTestNear(disk.image.colorAt(1, 1), c.color));
        EXPECT_EQ(load(url).source, ImageSource::Memory);
        EXPECT_EQ(requestsTo(c.path), 1u);

        // Asked to refresh, it goes to the network even with the picture cached.
        EXPECT_EQ(load(url, {.refreshCached = true}).source, ImageSource::Network);
        EXPECT_EQ(requestsTo(c.path), 2u);
    }
    EXPECT_TRUE(net::CookieJar::shared().cookieHeaderForUrl(service.baseUrl()).find("pic=") == std::string::npos);
}

TEST_F(ImageLoaderTest, CacheFilesAreNamedByHashOfTheAddress) {
    const std::string picture = imgTestPng(gfx::Color::green());
    service.replyAt("/pics/plain.png", imgTestReply(picture));
    service.replyAt("/pics/q.png", imgTestReply(picture));
    // Query texts that would climb out of the folder or pass the longest file name allowed.
    const std::vector<std::string> urls = {
        service.url("/pics/plain.png"),
        service.url("/pics/q.png") + "?file=../../escape/passwd&x=%E5%9B%BE",
        service.url("/pics/q.png") + "?long=" + std::string(400, 'x'),
    };
    for (const auto& url : urls) ASSERT_EQ(load(url).source, ImageSource::Network) << url;

    auto names = base::FileManager::contentsOfDirectory(cacheFolder());
    ASSERT_EQ(names.size(), urls.size());
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string name = net::imageCacheFileName(urls[i]);
        EXPECT_EQ(name.size(), 64u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        EXPECT_TRUE(fs::is_regular_file(cacheFolder() / name)) << urls[i];
    }
    for (const auto& name : names) {
        for (const char* part : {"pics", "png", "escape", "passwd", "..", "xxx"}) {  // (no digits: the hash is hex)
            EXPECT_EQ(name.find(part), std::string::npos) << name;
        }
    }
    // Nothing was written beside the folder.
    EXPECT_EQ(base::FileManager::contentsOfDirectory(base::Paths::caches()),
              std::vector<std::string>{"ImageCache"});
}

TEST_F(ImageLoaderTest, DamagedCacheFileIsFetchedAgain) {
    service.replyAt("/pics/a.png", imgTestReply(imgTestPng(gfx::Color::red())));
    const std::string url = service.url("/pics/a.png");
    ASSERT_EQ(load(url).source, ImageSource::Network);
    const fs::path file = cacheFolder() / net::imageCacheFileName(url);
    ASSERT_TRUE(base::FileManager::writeAtomically(file, "not a picture"));
    loader->clearMemory();

    auto again = load(url);
    EXPECT_EQ(again.source, ImageSource::Network);
    EXPECT_EQ(requestsTo("/pics/a.png"), 2u);
    EXPECT_FALSE(gfx::Image::fromFile(file).isNull()) << "the damaged file was replaced";
}

TEST_F(ImageLoaderTest, FailedAddressIsFetchedAgainOnlyWhenAsked) {
    const std::string png = imgTestPng(gfx::Color::red());
    struct Case {
        const char* path;
        FakeReply reply;
        ImageError::Kind kind;
    } cases[] = {
        {"/pics/missing.png", FakeReply::text("no", "text/plain", 404), ImageError::Kind::HttpStatus},
        {"/pics/page.png", FakeReply::text("<html>login</html>"), ImageError::Kind::NotAPicture},
        {"/pics/cut.png", imgTestReply(png.substr(0, png.size() / 2)), ImageError::Kind::NotAPicture},
        // Over the 16 megapixels a picture on screen may have: refused from its header.
        {"/pics/huge.png", imgTestReply(imgTestDeclaring(png, 4097, 4096)), ImageError::Kind::TooLarge},
        {"/pics/huger.png", imgTestReply(imgTestDeclaring(png, 10000, 10000)), ImageError::Kind::TooLarge},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        service.replyAt(c.path, c.reply);
        const std::string url = service.url(c.path);

        auto first = load(url);
        ASSERT_TRUE(first.error);
        EXPECT_EQ(first.error->kind, c.kind);
        EXPECT_TRUE(loader->hasFailed(url));

        auto barred = load(url);
        ASSERT_TRUE(barred.error);
        EXPECT_EQ(barred.error->kind, ImageError::Kind::FailedBefore);
        EXPECT_EQ(requestsTo(c.path), 1u);

        auto retried = load(url, {.retryFailed = true});
        ASSERT_TRUE(retried.error);
        EXPECT_EQ(retried.error->kind, c.kind);
        EXPECT_EQ(requestsTo(c.path), 2u);

        // Once the picture is there, a retry takes it and lifts the bar.
        service.replyAt(c.path, imgTestReply(png));
        EXPECT_EQ(load(url, {.retryFailed = true}).source, ImageSource::Network);
        EXPECT_FALSE(loader->hasFailed(url));
        EXPECT_EQ(load(url).source, ImageSource::Memory);
        EXPECT_EQ(base::FileManager::contentsOfDirectory(cacheFolder()).size(),
                  static_cast<size_t>(&c - cases + 1))
            << "failures leave nothing on disk";
    }
}

TEST_F(ImageLoaderTest, FailedTransfersDoNotBarTheAddress) {
    struct Case {
        const char* path;
        FakeReply reply;
        net::ErrorCode error;
    } cases[] = {
        {"/pics/garbage.png", FakeReply{.raw = "NOT HTTP AT ALL\r\n\r\n"}, net::ErrorCode::ProtocolError},
        {"/pics/huge-header.png", FakeReply{.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n"},
         net::ErrorCode::BodyTooLarge},
        {"/pics/reset.png", FakeReply{.reset = true}, net::ErrorCode::ConnectionLost},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        service.replyAt(c.path, c.reply);
        const std::string url = service.url(c.path);
        auto first = load(url);
        ASSERT_TRUE(first.error);
        EXPECT_EQ(first.error->kind, ImageError::Kind::Transfer);
        ASSERT_TRUE(first.error->transfer);
        EXPECT_EQ(first.error->transfer->code, c.error);
        EXPECT_FALSE(loader->hasFailed(url));

        auto again = load(url);
        ASSERT_TRUE(again.error);
        EXPECT_EQ(again.error->kind, ImageError::Kind::Transfer) << "fetched again, not barred";
        EXPECT_EQ(requestsTo(c.path), 2u);
    }
}

// A target (an image view of a reused cell) records what was put on it.
struct ImgTestTarget {
    struct Applied {
        gfx::Image image;
        ImageSource source;
    };
    std::vector<Applied> applied;
    std::vector<ImageSource> completions;
    std::vector<std::optional<ImageError>> errors;

    net::ImageLoader::Apply apply() {
        return [this](const gfx::Image& image, ImageSource source) { applied.push_back({image, source}); };
    }
    net::ImageLoader::Completion completion() {
        return [this](const gfx::Image&, const std::optional<ImageError>& error, ImageSource source) {
            completions.push_back(source);
            errors.push_back(error);
        };
    }
};

TEST_F(ImageLoaderTest, ReusedTargetShowsOnlyTheLatestPicture) {
    const std::string oldPng = imgTestPng(gfx::Color::red());
    const std::string newPng = imgTestPng(gfx::Color::blue());
    const gfx::Image placeholder = gfx::Image::filled(2, 2, gfx::Color::gray());
    // While another view still wants the old picture its fetch goes on, and its reply may land
    // before or after the new one; wanted by nobody else, the old fetch is stopped.
    struct Case {
        const char* name;
        bool oldShared;
        bool oldSlow;
        std::vector<std::string> order;
    } cases[] = {
        {"old shared, arrives last", true, true, {"new", "old"}},
        {"old shared, arrives first", true, false, {"old", "new"}},
        {"old alone", false, true, {"new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string suffix = std::to_string(&c - cases);
        const std::string oldName = "old" + suffix + ".png", newName = "new" + suffix + ".png";
        const std::string oldPath = "/app/" + oldName, newPath = "/app/" + newName;
        service.replyAt(oldPath, imgTestReply(oldPng));
        service.replyAt(newPath, imgTestReply(newPng));
        // The slow one's reply waits until the other has landed, however long that takes.
        const std::string& slow = c.oldSlow ? oldName : newName;
        service.hold(slow);

        ImgTestTarget cell;
        std::vector<std::string> order;
        loader->setImageFor(&cell, service.url(oldPath), placeholder, {}, cell.apply(), cell.completion());
        if (c.oldShared) {
            loader->load(service.url(oldPath), {}, [&](const gfx::Image& image, const auto&, ImageSource) {
                EXPECT_FALSE(image.isNull());
                order.push_back("old");
            });
        }
        if (c.oldSlow) {
            ASSERT_TRUE(service.waitForRequests(service.requestCount() + 1));
        }
        loader->setImageFor(&cell, service.url(newPath), placeholder, {}, cell.apply(),
                            [&, done = cell.completion()](const gfx::Image& i, const auto& e, ImageSource s) {
                                order.push_back("new");
                                done(i, e, s);
                            });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return !order.empty(); }));
        service.release(slow);
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return order.size() == c.order.size(); }));
        base::RunLoop::main().runUntilIdle();

        EXPECT_EQ(order, c.order);
        // Placeholder at once for each request, then only the new picture.
        ASSERT_EQ(cell.applied.size(), 3u);
        EXPECT_TRUE(cell.applied[0].image.sameBitmap(placeholder));
        EXPECT_TRUE(cell.applied[1].image.sameBitmap(placeholder));
        EXPECT_EQ(cell.applied[2].source, ImageSource::Network);
        EXPECT_EQ(cell.applied[2].image.colorAt(0, 0).argb32(), gfx::Color::blue().argb32());
        EXPECT_EQ(cell.completions, std::vector<ImageSource>{ImageSource::Network});
        EXPECT_EQ(requestsTo(oldPath), 1u);

        // A picture in memory goes on at once, without the placeholder.
        ImgTestTarget other;
        loader->setImageFor(&other, service.url(newPath), placeholder, {}, other.apply(), other.completion());
        ASSERT_EQ(other.applied.size(), 1u);
        EXPECT_EQ(other.applied[0].source, ImageSource::Memory);
        EXPECT_TRUE(other.completions.empty()) << "the completion waits for a later turn";
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(other.completions, std::vector<ImageSource>{ImageSource::Memory});
        EXPECT_EQ(other.applied.size(), 1u);
    }
}

TEST_F(ImageLoaderTest, EmptyOrInvalidAddressShowsThePlaceholderWithoutARequest) {
    service.replyAt("/pics/a.png", imgTestReply(imgTestPng(gfx::Color::red())));
    const gfx::Image placeholder = gfx::Image::filled(2, 2, gfx::Color::gray());
    // An address of 8 KiB and more is a reply's long text, not a picture's: refused by its length.
    service.replyAt("/pics/" + std::string(8200, 'a') + ".png", imgTestReply(imgTestPng(gfx::Color::red())));
    for (const std::string& url : std::vector<std::string>{"", "   ", "ftp://127.0.0.1/a.png", "file:///etc/passwd",
                                                           "javascript:alert(1)", "//127.0.0.1/a.png", "pics/a.png",
                                                           "http://user:pass@127.0.0.1:1/pics/a.png",
                                                           service.url("/pics/" + std::string(8200, 'a') + ".png")}) {
        SCOPED_TRACE(url.substr(0, 40));
        for (bool withPlaceholder : {true, false}) {
            base::LogCapture log;
            ImgTestTarget cell;
            // The reused cell showed a picture before: it must not stay.
            loader->setImageFor(&cell, service.url("/pics/a.png"), {}, {}, cell.apply(), cell.completion());
            base::RunLoop::main().runUntilIdle();
            ASSERT_FALSE(cell.applied.back().image.isNull());
            service.clearRequests();

            const size_t before = cell.applied.size();
            loader->setImageFor(&cell, url, withPlaceholder ? placeholder : gfx::Image(), {}, cell.apply(),
                                cell.completion());
            ASSERT_EQ(cell.applied.size(), before + 1);
            EXPECT_EQ(cell.applied.back().source, ImageSource::None);
            EXPECT_EQ(cell.applied.back().image.sameBitmap(placeholder), withPlaceholder);
            EXPECT_EQ(cell.applied.back().image.isNull(), !withPlaceholder);
            base::RunLoop::main().runUntilIdle();
            EXPECT_EQ(cell.applied.size(), before + 1);
            ASSERT_EQ(cell.errors.size(), 2u);
            ASSERT_TRUE(cell.errors[1]);
            EXPECT_EQ(cell.errors[1]->kind, ImageError::Kind::InvalidUrl);
            EXPECT_EQ(service.requestCount(), 0u);
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(ImageLoaderTest, DiskSizeGrowsAndClearingEmptiesItButNotMemory) {
    EXPECT_EQ(net::ImageLoader::shared().cache().folder(), cacheFolder());
    EXPECT_EQ(loader->getSize(), 0u);
    const std::string png = imgTestPng(gfx::Color::red()), jpeg = imgTestJpeg(gfx::Color::green());
    service.replyAt("/pics/a.png", imgTestReply(png));
    service.replyAt("/pics/b.jpg", imgTestReply(jpeg, "image/jpeg"));
    ASSERT_EQ(load(service.url("/pics/a.png")).source, ImageSource::Network);
    EXPECT_EQ(loader->getSize(), png.size());
    ASSERT_EQ(load(service.url("/pics/b.jpg")).source, ImageSource::Network);
    EXPECT_EQ(loader->getSize(), png.size() + jpeg.size());

    bool cleared = false;
    bool returned = false;
    loader->clearDisk([&] {
        EXPECT_TRUE(returned);
        EXPECT_TRUE(base::RunLoop::isMainThread());
        cleared = true;
    });
    returned = true;
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return cleared; }));
    EXPECT_EQ(loader->getSize(), 0u);

    // Memory is left alone; once it is cleared too the picture comes from the network again.
    EXPECT_EQ(load(service.url("/pics/a.png")).source, ImageSource::Memory);
    loader->clearMemory();
    EXPECT_EQ(load(service.url("/pics/a.png")).source, ImageSource::Network);
    EXPECT_EQ(requestsTo("/pics/a.png"), 2u);
    EXPECT_EQ(loader->getSize(), png.size());
}

TEST_F(ImageLoaderTest, APictureIsKeptAtTheSizeItIsShown) {
    // 1024 x 1024 pictures (4 MiB decoded) for views of 100 x 100 device pixels: kept at
    // 100 x 100 (40,000 bytes in the memory cache), their size in points their own. Another
    // cover of the same address is another entry, from the one file fetched.
    const gfx::Image big = gfx::Image::filled(1024, 1024, gfx::Color::green());
    const struct Case {
        const char* path;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"/pics/big.png", [&] { auto b = big.pngData(); return std::string(b.begin(), b.end()); }(), "image/png"},
        {"/pics/big.jpg", [&] { auto b = big.jpegData(0.8); return std::string(b.begin(), b.end()); }(), "image/jpeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        loader->clearMemory();
        service.replyAt(c.path, imgTestReply(c.bytes, c.type));
        ImageOptions small;
        small.cover = {100, 100};
        const auto shown = load(service.url(c.path), small);
        ASSERT_TRUE(shown.image);
        EXPECT_EQ(shown.source, ImageSource::Network);
        EXPECT_EQ(shown.image.pixelWidth(), 100);
        EXPECT_EQ(shown.image.pixelHeight(), 100);
        EXPECT_DOUBLE_EQ(shown.image.size().width, 1024);
        EXPECT_TRUE(imgTestNear(shown.image.colorAt(50, 50), gfx::Color::green()));
        EXPECT_EQ(loader->cache().memoryCost(), 40'000u);
        EXPECT_TRUE(loader->imageFromMemory(service.url(c.path), small).sameBitmap(shown.image));
        EXPECT_TRUE(loader->imageFromMemory(service.url(c.path)).isNull());

        ImageOptions larger;
        larger.cover = {300, 200};
        const auto again = load(service.url(c.path), larger);
        ASSERT_TRUE(again.image);
        EXPECT_EQ(again.source, ImageSource::Disk);
        EXPECT_EQ(again.image.pixelWidth(), 300);
        EXPECT_EQ(loader->cache().memoryCost(), 40'000u + 360'000u);
        EXPECT_EQ(load(service.url(c.path), small).source, ImageSource::Memory);
        EXPECT_EQ(requestsTo(c.path), 1u);

        // Fetched afresh at one size, the copies kept at others go too.
        ImageOptions fresh = small;
        fresh.refreshCached = true;
        EXPECT_EQ(load(service.url(c.path), fresh).source, ImageSource::Network);
        EXPECT_TRUE(loader->imageFromMemory(service.url(c.path), larger).isNull());
        EXPECT_EQ(loader->cache().memoryCost(), 40'000u);
    }
}

TEST_F(ImageLoaderTest, AStormOfPicturesWaitsOnTheDecodeQueueNotOnThePool) {
    // 64 pictures from the disk cache while the decode budget is taken: at most the decode
    // queue's few decodes wait for memory, holding its threads; the rest wait in the queue, and
    // a task on a global queue still runs. Once memory is back every picture is shown.
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    budget.setCapacity(std::size_t{8} << 20);
    auto held = budget.tryReserve(std::size_t{8} << 20);
    ASSERT_TRUE(held);
    const std::string png = imgTestPng(gfx::Color::red());
    int done = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string url = service.url("/storm/" + std::to_string(i) + ".png");
        loader->cache().storeOnDisk(url, png);
        loader->load(url, {}, [&](const gfx::Image& image, const auto&, ImageSource source) {
            EXPECT_TRUE(image);
            EXPECT_EQ(source, ImageSource::Disk);
            ++done;
        });
    }
    // The disk queue runs in order: once this returns, every read has handed its decode on.
    loader->getSize();
    const int width = net::ImageLoader::decodeWidth();
    base::Semaphore quick;
    base::DispatchQueue::global()->async([&] { quick.signal(); });
    const bool quickRan = quick.waitFor(10.0);
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return budget.waiting() >= width; }));
    EXPECT_EQ(budget.waiting(), width);
    held.release();
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done == 64; }));
    EXPECT_TRUE(quickRan) << "a global task waited behind decodes waiting for memory";
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST(ImageCacheMemory, DropsLeastRecentlyUsedPicturesPastTheLimit) {
    // Each 10 × 10 picture costs 400 bytes.
    net::ImageCache cache(test::tempDir() / "c", 1000);
    auto picture = [] { return gfx::Image::filled(10, 10, gfx::Color::red()); };
    cache.storeInMemory("a", picture());
    cache.storeInMemory("b", picture());
    EXPECT_FALSE(cache.imageFromMemory("a").isNull());  // a is now the most recent
    cache.storeInMemory("c", picture());
    EXPECT_FALSE(cache.imageFromMemory("a").isNull());
    EXPECT_TRUE(cache.imageFromMemory("b").isNull());
    EXPECT_FALSE(cache.imageFromMemory("c").isNull());
    EXPECT_EQ(cache.memoryCost(), 800u);
    cache.storeInMemory("huge", gfx::Image::filled(20, 20, gfx::Color::red()));
    EXPECT_TRUE(cache.imageFromMemory("huge").isNull());
    EXPECT_EQ(cache.memoryCost(), 800u);
}

}  // namespace
