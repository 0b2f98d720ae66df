/*
 * Checks that the generator's draws stay between 0 and n - 1, reach every value without gross
 * bias, and repeat after the same seed is set again.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/random.h"

namespace bw {
namespace {

TEST(SplitMixRandom, DrawsStayInRangeAndCoverIt) {
    SplitMixRandom r(42);
    for (int n : {1, 2, 3, 5, 15}) {
        std::array<int, 15> seen{};
        for (int i = 0; i < 3000; ++i) {
            const int v = r.Random(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++seen[v];
        }
        // Uniform enough: every value appears, none more than twice its share.
        for (int v = 0; v < n; ++v) {
            EXPECT_GT(seen[v], 0) << "n=" << n << " v=" << v;
            // For n = 15 a fair share is 200 and the count must stay below 401. For n = 1 all 3000
            // draws are 0, below 6001.
            EXPECT_LT(seen[v], 2 * 3000 / n + 1) << "n=" << n << " v=" << v;
        }
    }
}

TEST(SplitMixRandom, ReseedRepeatsTheSequence) {
    SplitMixRandom r;
    r.Reseed(36000123);
    std::array<int, 8> first{};
    for (int& v : first) v = r.Random(3);
    r.Reseed(36000123);
    for (int v : first) EXPECT_EQ(r.Random(3), v);
}

}  // namespace
}  // namespace bw
