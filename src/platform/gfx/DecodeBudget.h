#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/gfx/PictureUse.h"

namespace gfx {

// One memory budget for every decode in flight, shared by all threads: a decode reserves what
// it will hold while it runs (the pixels it writes and the decoder's own buffers) before it
// allocates, and gives it back when it ends (the picture it made is then the caller's). A
// decode that needs more than it may ever hold is refused at once. One that needs more than is
// free waits on a worker thread until enough comes back (every reservation ends with its
// decode); on the main thread, which must never wait, it is refused.
//
// Pictures from outside (every use but LibraryPhoto: the service's, web pages', packages', the
// splash) hold at most the outside share together, so the rest stays for the user's own photos
// whatever a page or a feed is decoding: a photo of up to capacity − share (208 MiB, a 50-MP
// baseline JPEG) is never refused or kept waiting because of them. A larger photo (a 50-MP
// progressive one) may use the whole budget: while one waits, no new outside decode starts, so
// it waits only for the outside decodes already running.
class DecodeBudget {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{384} << 20;
    // At least the largest outside decode (a 16-MP progressive JPEG of full-size colour: its
    // pixels and coefficients, 170 MiB).
    static constexpr std::size_t kDefaultOutsideShare = std::size_t{176} << 20;

    static DecodeBudget& shared();

    class Reservation {
    public:
        Reservation() = default;
        ~Reservation();
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        explicit operator bool() const { return budget_ != nullptr; }
        std::size_t bytes() const { return bytes_; }
        void release();

    private:
        friend class DecodeBudget;
        Reservation(DecodeBudget* budget, std::size_t bytes, bool outside)
            : budget_(budget), bytes_(bytes), outside_(outside) {}
        DecodeBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
        bool outside_ = false;
    };

    // Waits off the main thread as described above; an empty reservation when refused.
    Reservation reserve(std::size_t bytes, PictureUse use = PictureUse::Shown);
    // Never waits.
    Reservation tryReserve(std::size_t bytes, PictureUse use = PictureUse::Shown);

    std::size_t capacity() const;
    std::size_t outsideShare() const;
    std::size_t inUse() const;
    std::size_t outsideInUse() const;
    // Decodes waiting for room at this moment (tests, benches).
    int waiting() const;
    // The most ever reserved at once since the last reset (bench figures, tests).
    std::size_t highWater() const;
    void resetHighWater();
    // What decodes on the main thread asked to hold, in all, since the process started: pictures
    // from outside are decoded on workers (counted work for tests and the headless run).
    static std::uint64_t bytesAskedOnMainThread();
    // The part of it for pictures from outside (every use but LibraryPhoto) other than the app's
    // own artwork: a picture a reply, a page or a package brought, decoded where the screens are
    // drawn. Screens keep it at 0.
    static std::uint64_t outsideBytesAskedOnMainThread();
    // While one lives, the decodes on its thread are of the app's own artwork (Image::named,
    // decoded where it is first shown, as the phone does).
    class ArtworkDecodes {
    public:
        ArtworkDecodes();
        ~ArtworkDecodes();
        ArtworkDecodes(const ArtworkDecodes&) = delete;
        ArtworkDecodes& operator=(const ArtworkDecodes&) = delete;
    };
    // Tests and benches; the test main puts the defaults back between cases.
    void setCapacity(std::size_t bytes);
    void setOutsideShare(std::size_t bytes);

private:
    DecodeBudget() = default;
    static bool isOutside(PictureUse use) { return use != PictureUse::LibraryPhoto; }
    // What a reservation of this kind may hold at most; under the lock.
    std::size_t limitFor(bool outside) const { return outside ? std::min(capacity_, outsideShare_) : capacity_; }
    bool fits(std::size_t bytes, bool outside) const;
    Reservation grant(std::size_t bytes, bool outside);
    void give(std::size_t bytes, bool outside);

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t outsideShare_ = kDefaultOutsideShare;
    std::size_t inUse_ = 0;
    std::size_t outsideInUse_ = 0;
    std::size_t highWater_ = 0;
    int waiting_ = 0;
    int photosWaiting_ = 0;
};

}  // namespace gfx
