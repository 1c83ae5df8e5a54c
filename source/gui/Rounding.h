#pragma once

// The layout rounding of the panel and the editor: to the nearest integer,
// halves away from zero (2.5 gives 3, -2.5 gives -3).
//
// Where a drawing or sizing rule asks for the framework's juce::roundToInt
// (which takes halves to the even neighbour), that is used instead, on
// purpose: the two are not interchangeable.

#include <cmath>

// A float argument is widened exactly, so it rounds as the float it is.
inline int roundHalfAwayFromZero (double v) noexcept
{
    return (int) std::lround (v);
}
