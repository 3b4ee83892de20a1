// The pages of the pause root that live here: the root makes each once through this maker when no other
// maker is installed. Page p is shown for menu cursor p - 1.
#pragma once

#include <cstdint>

class CPauseBase;

constexpr int32_t kPausePageItems = 1;
// The completion selection, which leads to the completion lists.
constexpr int32_t kPausePageComplete = 2;
constexpr int32_t kPausePageMail = 4;
constexpr int32_t kPausePageMap = 5;
constexpr int32_t kPausePageSubstory = 6;
constexpr int32_t kPausePageTips = 7;
// The hitman activity's wanted-target board.
constexpr int32_t kPausePageHitman = 8;

// The page for a root page number, or null for a page that is not made here.
CPauseBase* MakePausePage(int32_t page);
