// The longest start of a text (or any run) that still fits, found by halving.
#pragma once
#include <cstddef>

// The most, up to most, for which fits holds; fits must hold for every count below one it
// holds for (widths grow with length). 0 when it holds for none.
template <typename Fits>
size_t most_that_fit(size_t most, Fits fits)
{
    size_t lo = 0, hi = most;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}
