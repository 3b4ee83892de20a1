// The tutorial window of the story screens as the fighters see it: whether it shows a page and waits, the
// page, whether the tutorial is complete, advancing and closing it. Minimal for now: the window is a record
// that the story screens (or a test) drive; advances and closes are counted.
#pragma once

#include <cstdint>

constexpr int32_t kTutorialActionId = 83;

struct TutorialWindowStandIn {
    bool present = false;   // the tutorial action exists
    bool showing = false;   // a page is shown in its waiting state
    int32_t page = 0;
    int32_t stepsToComplete = 1;  // advances that complete the tutorial
    int32_t advances = 0;
    int32_t closes = 0;
};
inline TutorialWindowStandIn g_TutorialWindow;

inline bool IsTutorialActionPresent() { return g_TutorialWindow.present; }
inline bool IsTutorialShowing() { return g_TutorialWindow.present && g_TutorialWindow.showing; }
inline int32_t GetTutorialPage() { return g_TutorialWindow.page; }
inline bool IsTutorialComplete() { return g_TutorialWindow.advances >= g_TutorialWindow.stepsToComplete; }
inline void AdvanceTutorial() { ++g_TutorialWindow.advances; }
inline void CloseTutorial() {
    ++g_TutorialWindow.closes;
    g_TutorialWindow.showing = false;
}
