#pragma once
// Seeds of a fuzz target and cheap corruptions of them, for the tests that run an entry point
// in the normal build.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include "platform/base/SourceTree.h"

namespace fuzzseeds {

struct Seed {
    std::string name;  // "ok-…" seeds must decode, parse or import; "bad-…" ones must give nothing
    std::vector<std::uint8_t> bytes;
};

// fuzz/corpus/<target>/, sorted by name.
inline std::vector<Seed> read(const std::string& target) {
    std::vector<Seed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(base::sourceTreeRoot() / "fuzz" / "corpus" / target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.push_back({entry.path().filename().string(),
                         std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
    return seeds;
}

namespace detail {

// One corruption of `s` (not empty) of kind `kind` (0 to 4): cut to `cut` bytes, a bit flipped,
// a byte set to 0x00 or 0xFF or to its neighbour's value, a short run of random bytes.
inline std::vector<std::uint8_t> corrupt(const std::vector<std::uint8_t>& s, int kind, std::size_t cut, std::mt19937& rng) {
    std::vector<std::uint8_t> v = s;
    const std::size_t at = rng() % s.size();
    switch (kind) {
        case 0: v.resize(cut); break;
        case 1: v[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: v[at] = (rng() & 1) ? 0x00 : 0xFF; break;
        case 3: v[at] = s[(at + 1) % s.size()]; break;
        default:
            for (std::size_t k = at, n = 1 + rng() % 4; k < v.size() && n > 0; ++k, --n) {
                v[k] = static_cast<std::uint8_t>(rng());
            }
    }
    return v;
}

}  // namespace detail

// Per seed, `perSeed` variants: cuts at spread-out lengths, single bytes flipped, set to 0x00
// or 0xFF or to a neighbour's value, and short runs of random bytes. The same every run.
inline std::vector<std::vector<std::uint8_t>> corruptions(const std::vector<Seed>& seeds, int perSeed) {
    std::vector<std::vector<std::uint8_t>> out;
    std::mt19937 rng(20261214);
    for (const auto& seed : seeds) {
        const auto& s = seed.bytes;
        if (s.empty()) continue;
        for (int i = 0; i < perSeed; ++i) {
            out.push_back(detail::corrupt(s, i % 5, s.size() * static_cast<std::size_t>(i) / static_cast<std::size_t>(perSeed), rng));
        }
    }
    return out;
}

// One variant per seed, the kinds above in turn from seed to seed (a cut keeps half the seed):
// every kind of damage over the seeds at a fifth of the cost of five variants a seed.
inline std::vector<std::vector<std::uint8_t>> oneCorruptionEach(const std::vector<Seed>& seeds) {
    std::vector<std::vector<std::uint8_t>> out;
    std::mt19937 rng(20261216);
    int kind = 0;
    for (const auto& seed : seeds) {
        if (seed.bytes.empty()) continue;
        out.push_back(detail::corrupt(seed.bytes, kind, seed.bytes.size() / 2, rng));
        kind = (kind + 1) % 5;
    }
    return out;
}

}  // namespace fuzzseeds
