// The still scene behind the level select and the results screen.
#pragma once

#include <cstdint>

void DrawMenuBackdrop(int32_t ceilingHeight);

// Where a decoration block at baseX stands: shifted by the opening's
// wobbleAngle (sin x 3), truncated toward zero.
int32_t DecorationBlockX(int32_t baseX);
