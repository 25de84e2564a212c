#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/gfx/PictureUse.h"

namespace gfx {

// One memory budget for every decode in flight, shared by all threads: a decode reserves what
// it will hold while it runs (the pixels it writes and the decoder's own buffers) before it
// allocates, and gives it back when it ends (the picture it made is then the caller's). A
// decode that needs more than the whole budget is refused at once. One that needs more than is
// free waits on a worker thread until enough comes back (every reservation ends with its
// decode); on the main thread, which must never wait, it is refused.
class DecodeBudget {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{384} << 20;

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
        Reservation(DecodeBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        DecodeBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

    // Waits off the main thread as described above; an empty reservation when refused.
    Reservation reserve(std::size_t bytes);
    // Never waits.
    Reservation tryReserve(std::size_t bytes);

    std::size_t capacity() const;
    std::size_t inUse() const;
    // The most ever reserved at once since the last reset (bench figures, tests).
    std::size_t highWater() const;
    void resetHighWater();
    // Tests and benches; the test main puts the default back between cases.
    void setCapacity(std::size_t bytes);

private:
    DecodeBudget() = default;
    void give(std::size_t bytes);

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t inUse_ = 0;
    std::size_t highWater_ = 0;
};

}  // namespace gfx
