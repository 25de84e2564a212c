#include "platform/gfx/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/gfx/Context.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Gif.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/base/SourceTree.h"

namespace gfx {

// ---------------------------------------------------------------- orientation

ImageOrientation orientationFromExif(int exifValue) {
    switch (exifValue) {
        case 2: return ImageOrientation::UpMirrored;
        case 3: return ImageOrientation::Down;
        case 4: return ImageOrientation::DownMirrored;
        case 5: return ImageOrientation::LeftMirrored;
        case 6: return ImageOrientation::Right;
        case 7: return ImageOrientation::RightMirrored;
        case 8: return ImageOrientation::Left;
        default: return ImageOrientation::Up;
    }
}

int exifFromOrientation(ImageOrientation o) {
    switch (o) {
        case ImageOrientation::Up: return 1;
        case ImageOrientation::UpMirrored: return 2;
        case ImageOrientation::Down: return 3;
        case ImageOrientation::DownMirrored: return 4;
        case ImageOrientation::LeftMirrored: return 5;
        case ImageOrientation::Right: return 6;
        case ImageOrientation::RightMirrored: return 7;
        case ImageOrientation::Left: return 8;
    }
    return 1;
}

bool orientationSwapsSides(ImageOrientation o) {
    switch (o) {
        case ImageOrientation::Left:
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored: return true;
        default: return false;
    }
}

AffineTransform orientationTransform(ImageOrientation o, double w, double h) {
    // Stored (x, y) → upright (x', y'); the EXIF definitions of the eight cases.
    switch (o) {
        case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
        case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
        case ImageOrientation::Left: return {0, -1, 1, 0, 0, w};          // (y, w − x)
        case ImageOrientation::Right: return {0, 1, -1, 0, h, 0};         // (h − y, x)
        case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};    // (w − x, y)
        case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};  // (x, h − y)
        case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};   // (y, x)
        case ImageOrientation::RightMirrored: return {0, -1, -1, 0, h, w};  // (h − y, w − x)
    }
    return {};
}

// ---------------------------------------------------------------- bitmap

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = std::size_t{4} << 10;

// Pixels of a huge page or more get a mapping of their own that starts on a huge page's
// boundary and is advised for huge pages where the system allows it: the kernel then maps and
// clears them 2 MiB at a time instead of faulting in every 4 KB page on first write. Pictures
// of two huge pages or more take whole huge pages (what that adds is under half of them);
// smaller ones take their own size in 4 KB pages, the part past their last whole huge page on
// small pages (a web page's tile of 2 MiB and a row would otherwise take two huge pages).
std::size_t mappedBytesFor(std::size_t bytes) {
    const std::size_t unit = bytes >= 2 * kHugePage ? kHugePage : kSmallPage;
    return (bytes + unit - 1) / unit * unit;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer big pixels stay on its heap, aligned as the mapping would be,
// so that a read or write past a picture's pixels is reported as for any other buffer: what a
// buffer holds past them, and all of a buffer kept for reuse, is marked as not to be touched.
void* mapPixels(std::size_t bytes) {
    void* memory = nullptr;
    return posix_memalign(&memory, kHugePage, bytes) == 0 ? memory : nullptr;
}

void unmapPixels(void* memory, std::size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
    std::free(memory);
}

void markPixelsInUse(void* memory, std::size_t used, std::size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(memory, used);
    ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(memory) + used, bytes - used);
}

void markPixelsKept(void* memory, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(memory, bytes); }
#else
void* mapPixels(std::size_t bytes) {
    void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + bytes + kHugePage;
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void unmapPixels(void* memory, std::size_t bytes) { munmap(memory, bytes); }
void markPixelsInUse(void*, std::size_t, std::size_t) {}
void markPixelsKept(void*, std::size_t) {}
#endif

// Big pixel buffers given back, kept for the next picture of about their size. A fresh buffer
// costs the kernel a clearing of every page at its first touch, on whichever thread touches
// it: a camera photo's cover, decoded at a quarter (1000 × 750, 3 MB) and let go once scaled,
// cost half as much again as the decode itself; a 1200 × 1200 merge half a millisecond, longer
// than drawing its photo. Every buffer of a huge page or more is kept (a web page's tiles past its own spares too),
// never more than kSpareCap bytes, the oldest going first. A picture takes the smallest kept
// buffer that holds it with at most an eighth of its size more than a fresh one would have,
// so what a buffer holds beyond its pixels stays small.
class SparePixels {
public:
    static SparePixels& shared() {
        static SparePixels* spare = new SparePixels;  // outlives bitmaps freed at exit
        return *spare;
    }

    // A kept buffer for `bytes`, its own size in `mapped`; nullptr when none fits.
    void* take(std::size_t bytes, std::size_t& mapped) {
        const std::size_t most = mappedBytesFor(bytes) + bytes / 8;
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = buffers_.end();
        for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
            if (it->second < bytes || it->second > most) continue;
            if (best == buffers_.end() || it->second < best->second) best = it;
        }
        if (best == buffers_.end()) return nullptr;
        void* memory = best->first;
        mapped = best->second;
        total_ -= mapped;
        buffers_.erase(best);
        ++reused_;
        return memory;
    }

    void give(void* memory, std::size_t bytes) {
        if (bytes > kSpareCap) {
            unmapPixels(memory, bytes);
            return;
        }
        markPixelsKept(memory, bytes);
        std::vector<std::pair<void*, std::size_t>> gone;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (total_ + bytes > kSpareCap) {  // the oldest go first
                total_ -= buffers_.front().second;
                gone.push_back(buffers_.front());
                buffers_.erase(buffers_.begin());
            }
            buffers_.emplace_back(memory, bytes);
            total_ += bytes;
        }
        for (const auto& [oldest, size] : gone) unmapPixels(oldest, size);  // outside the lock
    }

    void noteMade() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++made_;
    }

    BigPixelCounts counts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {made_, reused_, total_};
    }

    void release() {
        std::vector<std::pair<void*, std::size_t>> gone;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone.swap(buffers_);
            total_ = 0;
        }
        for (const auto& [memory, size] : gone) unmapPixels(memory, size);
    }

private:
    static constexpr std::size_t kSpareCap = std::size_t{16} << 20;
    std::mutex mutex_;
    std::vector<std::pair<void*, std::size_t>> buffers_;
    std::size_t total_ = 0;
    std::uint64_t made_ = 0;
    std::uint64_t reused_ = 0;
};

}  // namespace

BigPixelCounts bigPixelCounts() { return SparePixels::shared().counts(); }

void releaseSparePixels() { SparePixels::shared().release(); }

std::shared_ptr<Bitmap> Bitmap::createUninitialized(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) return nullptr;
    std::shared_ptr<Bitmap> bitmap(new Bitmap());
    bitmap->width_ = width;
    bitmap->height_ = height;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    // Not cleared: no pass over memory the caller overwrites anyway. Large pictures (a camera
    // photo is 48 MB, a web page's tile 2 MiB) are put on huge pages (see mappedBytesFor).
    void* memory = nullptr;
    std::size_t mappedBytes = 0;
    if (bytes >= kHugePage) {
        memory = SparePixels::shared().take(bytes, mappedBytes);
        if (!memory) {
            mappedBytes = mappedBytesFor(bytes);
            memory = mapPixels(mappedBytes);
            if (memory) SparePixels::shared().noteMade();
        }
        if (memory) markPixelsInUse(memory, bytes, mappedBytes);
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory) return nullptr;
    bitmap->pixels_ = std::unique_ptr<std::uint32_t[], BitmapPixelsFree>(static_cast<std::uint32_t*>(memory),
                                                                         BitmapPixelsFree{mappedBytes});
    return bitmap;
}

void BitmapPixelsFree::operator()(std::uint32_t* pixels) const {
    if (mappedBytes > 0) {
        SparePixels::shared().give(pixels, mappedBytes);
    } else {
        std::free(pixels);
    }
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height) {
    auto bitmap = createUninitialized(width, height);
    if (bitmap) std::memset(bitmap->data(), 0, bitmap->byteSize());
    return bitmap;
}

ImageFormat sniffImageFormat(std::span<const std::uint8_t> d) {
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
    static const std::uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (d.size() >= 8 && std::memcmp(d.data(), pngSig, 8) == 0) return ImageFormat::Png;
    if (d.size() >= 6 && (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0)) {
        return ImageFormat::Gif;
    }
    return ImageFormat::Unknown;
}

// ---------------------------------------------------------------- image

Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
    : bitmap_(std::move(bitmap)),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0),
      orientation_(orientation) {}

Image Image::fromData(std::span<const std::uint8_t> data, double scale, PictureUse use, DecodeError* error) {
    Image decoded;
    DecodeError why = DecodeError::NotAPicture;
    switch (sniffImageFormat(data)) {
        case ImageFormat::Jpeg: {
            JpegDecodeReport report;
            JpegDecodeOptions options;
            options.use = use;
            options.report = &report;
            decoded = Jpeg::decode(data, options);
            why = report.error;
            break;
        }
        case ImageFormat::Png: decoded = Png::decode(data, use, &why); break;
        case ImageFormat::Gif: decoded = GifAnimation::firstFrame(data, use, &why); break;
        case ImageFormat::Unknown: break;
    }
    if (error) *error = decoded ? DecodeError::None : (why == DecodeError::None ? DecodeError::NotAPicture : why);
    if (!decoded) return {};
    return decoded.withScale(scale, decoded.orientation());
}

PixelSize coveringSize(int width, int height, PixelSize cover) {
    if (width <= 0 || height <= 0 || cover.isEmpty()) return {width, height};
    const double k = std::max(static_cast<double>(cover.width) / width, static_cast<double>(cover.height) / height);
    // Less than half the pixels saved is not worth a softer picture.
    if (k >= 0.7) return {width, height};
    auto side = [k](int n) { return std::clamp(static_cast<int>(std::ceil(n * k - 1e-6)), 1, n); };
    return {side(width), side(height)};
}

bool keepsDecodedSize(PixelSize decoded, PixelSize wanted) {
    if (decoded.isEmpty() || wanted.isEmpty()) return false;
    auto close = [](int have, int want) {
        return have >= want && static_cast<double>(have) <= static_cast<double>(want) * 1.01;
    };
    return close(decoded.width, wanted.width) && close(decoded.height, wanted.height);
}

Image Image::fromDataCovering(std::span<const std::uint8_t> data, PixelSize cover, double scale, PictureUse use,
                              DecodeError* error) {
    if (cover.isEmpty()) return fromData(data, scale, use, error);
    Image decoded;
    DecodeError why = DecodeError::NotAPicture;
    PixelSize own;  // upright, as the file declares it
    switch (sniffImageFormat(data)) {
        case ImageFormat::Jpeg: {
            // The smallest DCT scale that still covers, then the rest of the way below.
            const auto stored = Jpeg::dimensions(data);
            if (!stored) break;
            const bool swap = orientationSwapsSides(orientationFromExif(Jpeg::exifOrientation(data)));
            own = swap ? PixelSize{stored->second, stored->first} : PixelSize{stored->first, stored->second};
            const PixelSize keep = coveringSize(own.width, own.height, cover);
            JpegDecodeReport report;
            JpegDecodeOptions options;
            options.use = use;
            options.report = &report;
            if (!(keep == own)) {
                options.minWidth = keep.width;
                options.minHeight = keep.height;
            }
            decoded = Jpeg::decode(data, options);
            why = report.error;
            break;
        }
        case ImageFormat::Png: {
            PngDecodeReport report;
            PngDecodeOptions options;
            options.use = use;
            options.cover = cover;
            options.report = &report;
            decoded = Png::decode(data, options);
            why = report.error;
            own = report.size;
            break;
        }
        case ImageFormat::Gif:
            decoded = GifAnimation::firstFrame(data, use, &why);
            own = {decoded.pixelWidth(), decoded.pixelHeight()};
            break;
        case ImageFormat::Unknown: break;
    }
    const PixelSize keep = coveringSize(own.width, own.height, cover);
    if (decoded && !own.isEmpty() && !(keep == own)) {
        const PixelSize got{decoded.pixelWidth(), decoded.pixelHeight()};
        const bool done = decoded.orientation() == ImageOrientation::Up && (keep == got || keepsDecodedSize(got, keep));
        // The decoded copy goes as soon as the kept one is made.
        if (!done) decoded = scalePicture(decoded, keep.width, keep.height);
        if (error) *error = decoded ? DecodeError::None : DecodeError::NotAPicture;
        if (!decoded) return {};
        // Fewer pixels, the same size in points.
        return decoded.withScale(scale * decoded.pixelWidth() / own.width, ImageOrientation::Up);
    }
    if (error) *error = decoded ? DecodeError::None : (why == DecodeError::None ? DecodeError::NotAPicture : why);
    if (!decoded) return {};
    return decoded.withScale(scale, decoded.orientation());
}

Image Image::fromData(std::string_view data, double scale, PictureUse use, DecodeError* error) {
    return fromData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                    scale, use, error);
}

namespace {
constexpr std::uintmax_t kMaxImageFileBytes = 256u * 1024 * 1024;

double imageScaleFromFileName(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2.0;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3.0;
    return 1.0;
}
}  // namespace

namespace {

// A picture file's bytes, or nothing for a missing, empty, unreadable or oversized file.
std::optional<std::vector<std::uint8_t>> imageFileBytes(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxImageFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

}  // namespace

Image Image::fromFile(const std::filesystem::path& path, PictureUse use, DecodeError* error) {
    if (error) *error = DecodeError::NotAPicture;
    const auto bytes = imageFileBytes(path);
    if (!bytes) return {};
    return fromData(*bytes, imageScaleFromFileName(path), use, error);
}

Image Image::fromFileCovering(const std::filesystem::path& path, PixelSize cover, PictureUse use, DecodeError* error) {
    if (error) *error = DecodeError::NotAPicture;
    const auto bytes = imageFileBytes(path);
    if (!bytes) return {};
    return fromDataCovering(*bytes, cover, imageScaleFromFileName(path), use, error);
}

Image Image::filled(int pixelWidth, int pixelHeight, const Color& color, double scale) {
    auto bitmap = Bitmap::createUninitialized(pixelWidth, pixelHeight);
    if (!bitmap) return {};
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    auto channel = [a](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * a * 255.0f));
    };
    const std::uint32_t px = (static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24) | (channel(color.r) << 16) |
                             (channel(color.g) << 8) | channel(color.b);
    for (int y = 0; y < pixelHeight; ++y) std::fill_n(bitmap->row(y), pixelWidth, px);
    return Image(std::move(bitmap), scale);
}

// ---------------------------------------------------------------- named pictures

namespace {
struct NamedImages {
    std::mutex mutex;
    std::filesystem::path root = base::bundledResourcesRoot();
    std::unordered_map<std::string, Image> cache;
    bool indexed = false;
    std::unordered_map<std::string, std::filesystem::path> index;  // file name → path

    static NamedImages& shared() {
        static NamedImages instance;
        return instance;
    }

    void buildIndex() {
        index.clear();
        indexed = true;
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied,
                                                         ec);
        if (ec) return;
        for (auto end = std::filesystem::recursive_directory_iterator(); it != end; it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file(ec)) index.emplace(it->path().filename().string(), it->path());
        }
    }

    std::optional<std::filesystem::path> find(const std::string& fileName) {
        std::error_code ec;
        const auto direct = root / fileName;
        if (std::filesystem::is_regular_file(direct, ec)) return direct;
        if (fileName.find('/') != std::string::npos) return std::nullopt;
        if (!indexed) buildIndex();
        auto it = index.find(fileName);
        if (it == index.end()) return std::nullopt;
        return it->second;
    }
};

std::vector<std::string> namedImageCandidates(const std::string& name) {
    const std::filesystem::path p(name);
    const std::string ext = p.extension().string();
    std::vector<std::string> out;
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif") {
        const std::string base = name.substr(0, name.size() - ext.size());
        if (base.size() < 3 || base.compare(base.size() - 3, 3, "@2x") != 0) out.push_back(base + "@2x" + ext);
        out.push_back(name);
        return out;
    }
    for (const char* e : {".png", ".jpg"}) {
        out.push_back(name + "@2x" + e);
        out.push_back(name + e);
        out.push_back(name + "@3x" + e);
    }
    return out;
}
}  // namespace

Image Image::named(std::string_view nameView) {
    const std::string name(nameView);
    // Names are plain file names (or paths below the root); nothing may climb out of it.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return {};
    auto& shared = NamedImages::shared();
    std::vector<std::filesystem::path> paths;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (auto it = shared.cache.find(name); it != shared.cache.end()) return it->second;
        for (const std::string& candidate : namedImageCandidates(name)) {
            if (auto path = shared.find(candidate)) paths.push_back(std::move(*path));
        }
    }
    // Read without the lock: a decode may wait for room in the decode budget, and every other
    // caller (the main thread's among them) would wait with it.
    const DecodeBudget::ArtworkDecodes artwork;
    for (const auto& path : paths) {
        Image image = fromFile(path);
        if (!image) continue;
        std::lock_guard<std::mutex> lock(shared.mutex);
        return shared.cache.emplace(name, image).first->second;
    }
    return {};
}

void Image::setResourcesRoot(const std::filesystem::path& root) {
    auto& shared = NamedImages::shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.root = root;
    shared.cache.clear();
    shared.index.clear();
    shared.indexed = false;
}

std::filesystem::path Image::resourcesRoot() {
    auto& shared = NamedImages::shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.root;
}

void Image::clearNamedCache() {
    auto& shared = NamedImages::shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.cache.clear();
    shared.index.clear();
    shared.indexed = false;
}

// ---------------------------------------------------------------- geometry and copies

Size Image::size() const {
    if (!bitmap_) return {};
    double w = bitmap_->width(), h = bitmap_->height();
    if (orientationSwapsSides(orientation_)) std::swap(w, h);
    return {w / scale_, h / scale_};
}

Image Image::withScale(double scale, ImageOrientation orientation) const {
    if (!bitmap_) return {};
    Image out(bitmap_, scale, orientation);
    return out;
}

Image Image::resizable(const Insets& capInsets) const {
    if (!bitmap_) return {};
    Image out = *this;
    out.caps_ = capInsets;
    return out;
}

Image Image::stretchable(double leftCapWidth, double topCapHeight) const {
    if (!bitmap_) return {};
    const Size s = size();
    Insets caps;
    caps.left = std::max(0.0, leftCapWidth);
    caps.top = std::max(0.0, topCapHeight);
    // The platform's rule: the middle is one point; no cap in a direction means no stretch there.
    caps.right = leftCapWidth > 0 ? std::max(0.0, s.width - caps.left - 1) : 0;
    caps.bottom = topCapHeight > 0 ? std::max(0.0, s.height - caps.top - 1) : 0;
    return resizable(caps);
}

Image Image::cropped(const Rect& pixelRect) const {
    if (!bitmap_ || pixelRect.isNull()) return {};
    const Rect bounds(0, 0, bitmap_->width(), bitmap_->height());
    const Rect r = pixelRect.integral().intersection(bounds);
    if (r.isEmpty()) return {};
    const int x0 = static_cast<int>(r.x()), y0 = static_cast<int>(r.y());
    const int w = static_cast<int>(r.width()), h = static_cast<int>(r.height());
    auto out = Bitmap::createUninitialized(w, h);
    if (!out) return {};
    for (int y = 0; y < h; ++y) std::memcpy(out->row(y), bitmap_->row(y0 + y) + x0, static_cast<std::size_t>(w) * 4);
    return Image(std::move(out), scale_, orientation_);
}

Image Image::fixOrientation() const {
    if (!bitmap_ || orientation_ == ImageOrientation::Up) return *this;
    const int sw = bitmap_->width(), sh = bitmap_->height();
    const bool swap = orientationSwapsSides(orientation_);
    const int uw = swap ? sh : sw, uh = swap ? sw : sh;
    auto out = Bitmap::createUninitialized(uw, uh);
    if (!out) return {};
    // Exact pixel moves: each stored pixel centre maps to an upright pixel centre.
    const AffineTransform t = orientationTransform(orientation_, sw, sh);
    for (int y = 0; y < sh; ++y) {
        const std::uint32_t* src = bitmap_->row(y);
        for (int x = 0; x < sw; ++x) {
            const Point p = t.apply(Point{x + 0.5, y + 0.5});
            const int ux = static_cast<int>(std::floor(p.x)), uy = static_cast<int>(std::floor(p.y));
            out->row(uy)[ux] = src[x];
        }
    }
    return Image(std::move(out), scale_, ImageOrientation::Up);
}

Image Image::flippedVertically() const {
    const Image up = fixOrientation();
    if (!up) return {};
    const auto& src = *up.bitmap_;
    auto out = Bitmap::createUninitialized(src.width(), src.height());
    if (!out) return {};
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(out->row(y), src.row(src.height() - 1 - y), static_cast<std::size_t>(src.width()) * 4);
    }
    return Image(std::move(out), scale_);
}

Image Image::flippedHorizontally() const {
    const Image up = fixOrientation();
    if (!up) return {};
    const auto& src = *up.bitmap_;
    auto out = Bitmap::createUninitialized(src.width(), src.height());
    if (!out) return {};
    for (int y = 0; y < src.height(); ++y) std::reverse_copy(src.row(y), src.row(y) + src.width(), out->row(y));
    return Image(std::move(out), scale_);
}

Image Image::scaledToSize(Size target, double scale) const {
    if (!bitmap_) return {};
    auto ctx = Context::create(target, scale, false);
    if (!ctx) return {};
    Image plain = *this;
    plain.caps_ = {};
    ctx->drawImage(plain, Rect(0, 0, target.width, target.height));
    return ctx->makeImage();
}

Image Image::paddedToSquare(const Color& background, int maxSide) const {
    if (!bitmap_) return {};
    Image up = fixOrientation();
    int w = up.pixelWidth(), h = up.pixelHeight();
    if (maxSide > 0 && std::max(w, h) > maxSide) {
        const double k = static_cast<double>(maxSide) / std::max(w, h);
        const int nw = std::max(1, static_cast<int>(std::lround(w * k)));
        const int nh = std::max(1, static_cast<int>(std::lround(h * k)));
        up = up.scaledToSize(Size{static_cast<double>(nw), static_cast<double>(nh)}, 1.0);
        if (!up) return {};
        w = nw;
        h = nh;
    }
    if (w == h) return up.withScale(scale_, ImageOrientation::Up);
    const int side = std::max(w, h);
    auto ctx = Context::create(Size{static_cast<double>(side), static_cast<double>(side)}, 1.0, false);
    if (!ctx) return {};
    ctx->setFillColor(background);
    ctx->fillRect(Rect(0, 0, side, side));
    const double x = w > h ? 0 : std::floor((side - w) / 2.0);
    const double y = w > h ? std::floor((side - h) / 2.0) : 0;
    ctx->drawImage(up.withScale(1.0, ImageOrientation::Up), Rect(x, y, w, h));
    return ctx->makeImage().withScale(scale_, ImageOrientation::Up);
}

// ---------------------------------------------------------------- pixels and encoding

std::uint32_t Image::pixelARGB(int x, int y) const {
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->width() || y >= bitmap_->height()) return 0;
    return bitmap_->pixel(x, y);
}

Color Image::colorAt(int x, int y) const {
    const std::uint32_t px = pixelARGB(x, y);
    const std::uint32_t a = px >> 24;
    if (a == 0) return Color::clear();
    auto channel = [a](std::uint32_t v) { return std::min(1.0f, static_cast<float>(v) / static_cast<float>(a)); };
    return Color(channel((px >> 16) & 0xff), channel((px >> 8) & 0xff), channel(px & 0xff),
                 static_cast<float>(a) / 255.0f);
}

Color Image::colorAtPoint(Point p) const {
    if (!bitmap_) return Color::clear();
    const AffineTransform t = orientationTransform(orientation_, bitmap_->width(), bitmap_->height()).inverted();
    const Point stored = t.apply(Point{p.x * scale_, p.y * scale_});
    return colorAt(static_cast<int>(std::floor(stored.x)), static_cast<int>(std::floor(stored.y)));
}

std::vector<std::uint8_t> Image::jpegData(double quality) const { return Jpeg::encode(*this, quality); }

std::vector<std::uint8_t> Image::pngData() const { return Png::encode(*this); }

}  // namespace gfx
