/*
 * Keeps one byte budget for all decodes in flight, guarded by a single mutex and a condition
 * variable that every give and limit change wakes. reserve and tryReserve check a request against
 * limitFor and fits, then grant adds it to the counters and returns a move-only Reservation. That
 * Reservation hands its bytes back through give when it is released, reassigned or destroyed.
 * Outside reservations also count toward their own share, and while a photo waits, no new outside
 * grant is made. Main-thread requests are tallied in process-wide counters and never wait.
 */
#include "platform/gfx/DecodeBudget.h"

#include <atomic>
#include <algorithm>
#include <utility>

#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"

namespace gfx {

std::int64_t maxPixelsFor(PictureUse use) {
    switch (use) {
        case PictureUse::Shown: return 16'777'216;        // 4096 × 4096
        case PictureUse::Splash: return 8'388'608;        // 4096 × 2048
        case PictureUse::LibraryPhoto: return 50'000'000;  // a 50 MP camera's 8160 × 6120
    }
    // Reached only for a value outside the listed enumerators, which gets the Shown cap.
    return 16'777'216;
}

DecodeBudget& DecodeBudget::shared() {
    static DecodeBudget* budget = [] {
        auto* made = new DecodeBudget;  // outlives decodes still running at exit
        // The hook puts both limits back to their defaults and restarts the high-water mark from
        // current use; reservations still held stay counted.
        base::addResetHook([made] {
            made->setCapacity(kDefaultCapacity);
            made->setOutsideShare(kDefaultOutsideShare);
            made->resetHighWater();
        });
        return made;
    }();
    return *budget;
}

// Called under the lock. With the defaults, an outside request of 100 MiB while 80 MiB of outside
// decodes run fails: 80 + 100 = 180 > min(384, 176) = 176 MiB, however much of the total is free.
bool DecodeBudget::fits(std::size_t bytes, bool outside) const {
    if (inUse_ + bytes > capacity_) return false;
    // Outside pictures keep within their share, and let a waiting photo go first.
    return !outside || (outsideInUse_ + bytes <= limitFor(true) && photosWaiting_ == 0);
}

DecodeBudget::Reservation DecodeBudget::grant(std::size_t bytes, bool outside) {
    inUse_ += bytes;
    if (outside) outsideInUse_ += bytes;
    highWater_ = std::max(highWater_, inUse_);
    return Reservation(this, bytes, outside);
}

namespace {
std::atomic<std::uint64_t> gDecodeMainThreadBytes{0};
std::atomic<std::uint64_t> gDecodeMainThreadOutsideBytes{0};
// Nesting depth of ArtworkDecodes scopes on this thread; any nonzero depth marks its decodes as
// the app's artwork.
thread_local int tDecodingArtwork = 0;
}  // namespace

std::uint64_t DecodeBudget::bytesAskedOnMainThread() { return gDecodeMainThreadBytes.load(std::memory_order_relaxed); }

std::uint64_t DecodeBudget::outsideBytesAskedOnMainThread() {
    return gDecodeMainThreadOutsideBytes.load(std::memory_order_relaxed);
}

DecodeBudget::ArtworkDecodes::ArtworkDecodes() { ++tDecodingArtwork; }
DecodeBudget::ArtworkDecodes::~ArtworkDecodes() { --tDecodingArtwork; }

DecodeBudget::Reservation DecodeBudget::reserve(std::size_t bytes, PictureUse use) {
    // The main thread must not block, so its request is counted and then only tried.
    if (base::RunLoop::isMainThread()) {
        gDecodeMainThreadBytes.fetch_add(bytes, std::memory_order_relaxed);
        // Outside bytes count here unless an ArtworkDecodes scope is open on this thread.
        if (isOutside(use) && tDecodingArtwork == 0) gDecodeMainThreadOutsideBytes.fetch_add(bytes, std::memory_order_relaxed);
        return tryReserve(bytes, use);
    }
    const bool outside = isOutside(use);
    std::unique_lock lock(mutex_);
    // A request above its kind's limit could never fit, so it is refused rather than left to wait
    // forever.
    if (bytes > limitFor(outside)) return {};
    if (!fits(bytes, outside)) {
        ++waiting_;
        if (!outside) ++photosWaiting_;
        // The predicate rechecks the limit because setCapacity or setOutsideShare may shrink it
        // during the wait; such a waiter is then refused.
        freed_.wait(lock, [&] { return bytes > limitFor(outside) || fits(bytes, outside); });
        --waiting_;
        if (!outside) --photosWaiting_;
        // A photo no longer waiting may let outside decodes go.
        if (!outside) freed_.notify_all();
        if (bytes > limitFor(outside)) return {};
    }
    return grant(bytes, outside);
}

DecodeBudget::Reservation DecodeBudget::tryReserve(std::size_t bytes, PictureUse use) {
    const bool outside = isOutside(use);
    std::lock_guard lock(mutex_);
    if (bytes > limitFor(outside) || !fits(bytes, outside)) return {};
    return grant(bytes, outside);
}

void DecodeBudget::give(std::size_t bytes, bool outside) {
    {
        std::lock_guard lock(mutex_);
        // Each counter is lowered by at most its current value, so it stops at zero instead of
        // wrapping.
        inUse_ -= std::min(bytes, inUse_);
        if (outside) outsideInUse_ -= std::min(bytes, outsideInUse_);
    }
    // Waiters are notified after the lock is dropped, so a woken one can take the mutex at once.
    freed_.notify_all();
}

std::size_t DecodeBudget::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

std::size_t DecodeBudget::outsideShare() const {
    std::lock_guard lock(mutex_);
    // Reports the effective share: with the capacity set to 100 MiB this is 100 MiB even though
    // the share is 176.
    return limitFor(true);
}

std::size_t DecodeBudget::inUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
}

std::size_t DecodeBudget::outsideInUse() const {
    std::lock_guard lock(mutex_);
    return outsideInUse_;
}

int DecodeBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::size_t DecodeBudget::highWater() const {
    std::lock_guard lock(mutex_);
    return highWater_;
}

void DecodeBudget::resetHighWater() {
    std::lock_guard lock(mutex_);
    highWater_ = inUse_;
}

void DecodeBudget::setCapacity(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        capacity_ = bytes;
    }
    // Woken waiters recheck: a raised limit may now admit them, a lowered one makes reserve refuse
    // them.
    freed_.notify_all();
}

void DecodeBudget::setOutsideShare(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        outsideShare_ = bytes;
    }
    freed_.notify_all();
}

DecodeBudget::Reservation::~Reservation() { release(); }

// The moved-from reservation is left empty, so its destructor gives nothing back twice.
DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      outside_(std::exchange(other.outside_, false)) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        // The bytes this reservation already holds go back before it takes over the other's.
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        outside_ = std::exchange(other.outside_, false);
    }
    return *this;
}

// A second call finds budget_ null and gives nothing.
void DecodeBudget::Reservation::release() {
    if (budget_) budget_->give(bytes_, outside_);
    budget_ = nullptr;
    bytes_ = 0;
}

}  // namespace gfx
