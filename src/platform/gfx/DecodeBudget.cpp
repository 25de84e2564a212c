#include "platform/gfx/DecodeBudget.h"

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
    return 16'777'216;
}

DecodeBudget& DecodeBudget::shared() {
    static DecodeBudget* budget = [] {
        auto* made = new DecodeBudget;  // outlives decodes still running at exit
        base::addResetHook([made] {
            made->setCapacity(kDefaultCapacity);
            made->resetHighWater();
        });
        return made;
    }();
    return *budget;
}

DecodeBudget::Reservation DecodeBudget::reserve(std::size_t bytes) {
    if (base::RunLoop::isMainThread()) return tryReserve(bytes);
    std::unique_lock lock(mutex_);
    if (bytes > capacity_) return {};
    freed_.wait(lock, [&] { return bytes > capacity_ || inUse_ + bytes <= capacity_; });
    if (bytes > capacity_) return {};
    inUse_ += bytes;
    highWater_ = std::max(highWater_, inUse_);
    return Reservation(this, bytes);
}

DecodeBudget::Reservation DecodeBudget::tryReserve(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (bytes > capacity_ || inUse_ + bytes > capacity_) return {};
    inUse_ += bytes;
    highWater_ = std::max(highWater_, inUse_);
    return Reservation(this, bytes);
}

void DecodeBudget::give(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        inUse_ -= std::min(bytes, inUse_);
    }
    freed_.notify_all();
}

std::size_t DecodeBudget::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

std::size_t DecodeBudget::inUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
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
    freed_.notify_all();
}

DecodeBudget::Reservation::~Reservation() { release(); }

DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void DecodeBudget::Reservation::release() {
    if (budget_) budget_->give(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

}  // namespace gfx
