// Turning the scenery's float positions into drawing coordinates.
#pragma once

#include <cmath>
#include <cstdint>

// Truncates toward zero, as the game draws every float position. Values that
// have no int32 (NaN, infinities, far out of range) must not be undefined
// behaviour: NaN draws at 0, the rest sticks to the nearest end of the range.
inline int32_t TruncToPixel(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
