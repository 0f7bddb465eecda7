// The results screen: the play statistics.
#pragma once

#include <cstdint>
#include <string>

void DrawResults();
// "-" for 0, else the value as "%d" writes it.
std::string CountText(int32_t value);

// What the screen shows for the current saveRecord, one piece at a time.
std::string ResultsPlaysTotalText();
std::string ResultsClearsTotalText();
std::string ResultsTableText(int row, int column);  // 4 x 4, row 0 the head
bool ResultsBadgeEarned();                          // every difficulty has a first clear
const char* ResultsAdviceText();
