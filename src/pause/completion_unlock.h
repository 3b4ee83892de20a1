// Records an unlock of the completion list (an item of a completion category done).
#pragma once

#include <cstdint>

// The one recording operation lives with the completion lists' record (one definition for the program).
#include "src/menu/completion_record.h"

// (completion bit of the system data, completion entry) of the entries whose unlock outlives the play-through:
// recording the entry sets its bit, and the title raises the entry again in every new game while the bit is set.
inline constexpr int32_t kCarriedCompletionEntries[23][2] = {
    {0, 1556},  {1, 1557},  {2, 1558},  {3, 1559},  {4, 1560},  {5, 796},   {6, 797},  {7, 800},
    {8, 1561},  {9, 801},   {10, 802},  {11, 795},  {12, 1562}, {13, 1563}, {14, 1567}, {15, 1568},
    {16, 1569}, {17, 799},  {18, 1564}, {19, 1565}, {20, 1566}, {21, 1570}, {22, 798}};
