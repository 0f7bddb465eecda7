// The results screen: the play statistics.
#pragma once

#include <cstdint>
#include <string>

void DrawResults();
std::string CountText(int32_t value);
