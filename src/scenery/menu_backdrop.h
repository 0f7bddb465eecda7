// The still scene behind the level select and the results screen.
#pragma once

#include <cstdint>

void DrawMenuBackdrop(int32_t ceilingHeight);
