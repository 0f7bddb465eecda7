// Float to integer truncation that is defined for every float.
//
// Positions, scrolls and probe points are floats that become cell indexes
// and screen coordinates by truncation toward zero. A plain cast is
// undefined for NaN, the infinities and anything outside the int32 range,
// and such a value can come from a damaged map (a huge scroll limit) or a
// caller that feeds the stage nonsense. Every conversion in the stage goes
// through here; a value that has no int32 truncation means "nowhere": the
// point is outside the map, the picture is not drawn.
#pragma once

#include <cstdint>

// Stores the value truncated toward zero and returns true, or returns false
// (and leaves out untouched) for NaN, infinities and values whose truncation
// does not fit in a signed 32-bit integer.
inline bool TruncateToInt32(float value, int32_t& out) {
    // -2^31 and 2^31 are exact floats, and no float lies strictly between
    // -2^31 - 1 and -2^31. NaN fails both comparisons.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}
