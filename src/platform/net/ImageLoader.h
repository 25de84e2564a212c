#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"
#include "platform/net/NetError.h"

namespace net {

class HttpClient;
class ImageCache;

// Where a delivered picture came from. The view binding fades in only pictures from the
// network.
enum class ImageSource { None, Network, Disk, Memory };
const char* imageSourceName(ImageSource source);

struct ImageOptions {
    // An address that failed before (a reply that was no picture or too large, an HTTP error)
    // is not fetched again in this run unless this is set.
    bool retryFailed = false;
    // Skip both caches and fetch afresh; the new picture replaces the cached one.
    bool refreshCached = false;
    // Decoded after the others: on a queue of its own that takes one thread at most.
    bool lowPriority = false;
    // The device pixels the picture is shown over; non-empty: it is decoded and kept no larger
    // than it takes to cover them (gfx::Image::fromDataCovering: aspect kept, never enlarged,
    // its size in points its own), and kept in memory under its address and this size.
    // Empty: the picture at its own size (within the shown cap).
    gfx::PixelSize cover;
};

struct ImageError {
    enum class Kind {
        InvalidUrl,    // empty, unparseable, or not http/https
        FailedBefore,  // failed earlier in this run and retryFailed was not asked for
        Transfer,      // the transfer failed (see `transfer`)
        HttpStatus,    // a reply with a status outside 2xx
        NotAPicture,   // the reply's bytes decode to no picture
        TooLarge,      // a picture with more pixels than one shown on screen may have (16 MP)
    };
    Kind kind = Kind::InvalidUrl;
    int status = 0;                   // HttpStatus: the status
    std::optional<NetError> transfer; // Transfer: the transport error
};
const char* imageErrorKindName(ImageError::Kind kind);

// One request of load(); cancelling it withdraws its completion (the shared fetch stops only
// when no other request waits for it). Main thread.
class ImageLoadToken {
public:
    struct Ticket;
    ImageLoadToken() = default;
    explicit ImageLoadToken(std::shared_ptr<Ticket> ticket) : ticket_(std::move(ticket)) {}
    void cancel();
    bool isValid() const { return ticket_ != nullptr; }

private:
    std::shared_ptr<Ticket> ticket_;
};

// The web-picture loader behind every image view that shows an address: memory cache, then
// disk cache under <Caches>/ImageCache, then the network (http/https only, the picture fetch
// size cap, no cookies sent or stored). Decoding runs on a decode queue of a few threads (a
// storm of pictures waits there, never on the shared pool's threads); every completion runs on
// the main thread in a later turn than the call. Identical requests in flight (the same
// address and cover) share one fetch. All operations on the main thread, except getSize.
class ImageLoader {
public:
    // `image` is no picture exactly when `error` is set.
    using Completion = std::function<void(const gfx::Image& image, const std::optional<ImageError>& error,
                                          ImageSource source)>;
    // Puts a picture on the target (an image view's picture, through the view binding).
    using Apply = std::function<void(const gfx::Image& image, ImageSource source)>;

    struct Config {
        std::filesystem::path cacheFolder;  // empty: <Caches>/ImageCache at construction
        size_t memoryLimitBytes = size_t{64} << 20;
        HttpClient* client = nullptr;       // nullptr: HttpClient::shared()
    };

    ImageLoader();
    explicit ImageLoader(Config config);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // The process's loader, made on first use. Tests may put their own in place; nullptr
    // drops it so the next use makes a fresh one (under the data root of that moment).
    static ImageLoader& shared();
    static void setShared(std::shared_ptr<ImageLoader> loader);

    // A picture's address is some hundred bytes; one longer than this is none (servers refuse
    // request lines past about 8 KiB too).
    static constexpr size_t kMaxAddressBytes = 8 * 1024;

    // The request key is the address text as given. An empty or invalid address, or one longer
    // than kMaxAddressBytes, completes with no picture and an InvalidUrl error, without any
    // lookup and without a log line.
    ImageLoadToken load(std::string_view url, ImageOptions options, Completion completion);

    // The view-side entry: `target` is an opaque key (the image view). Cancels the target's
    // earlier request (neither its apply nor its completion will run), so a reused cell shows
    // only its latest picture. At once: a picture in memory is applied (source Memory), else
    // the placeholder (which may be no picture: the old picture must go). Later: a fetched
    // picture is applied with its source; a failure leaves the placeholder. `completion`
    // (may be empty) runs after apply in a later turn, unless superseded.
    // `apply` must not outlive the target: hold the view weakly, or call cancelFor when the
    // view goes away.
    void setImageFor(const void* target, std::string_view url, const gfx::Image& placeholder, ImageOptions options,
                     Apply apply, Completion completion = {});
    void cancelFor(const void* target);

    // The picture kept in memory for this address and options' cover, or no picture.
    gfx::Image imageFromMemory(std::string_view url, const ImageOptions& options = {});
    // The memory cache's key of an address shown over `cover` pixels.
    static std::string memoryKey(std::string_view url, gfx::PixelSize cover);
    // Decode tasks on the decode queues at most at once.
    static int decodeWidth();

    ImageCache& cache();
    // Disk-cache size in bytes, measured synchronously.
    uint64_t getSize();
    // Empties the disk cache; memory is untouched. `completion` on the main thread, later.
    void clearDisk(std::function<void()> completion);
    void clearMemory();
    bool hasFailed(std::string_view url) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace net
