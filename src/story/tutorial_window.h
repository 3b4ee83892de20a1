// The tutorial window as the fighters see it: whether it shows a task, the task, whether the task can finish,
// a count step and closing. With a window these are the window's own answers. Without one the fighters' own
// record answers, which their tests drive.
#pragma once

#include <cstdint>

#include "src/action/action_tutorial.h"

struct TutorialWindowStandIn {
    bool present = false;   // stands for a window
    bool showing = false;   // a task is shown in its waiting state
    int32_t page = 0;
    int32_t stepsToComplete = 1;  // advances that complete the task
    int32_t advances = 0;
    int32_t closes = 0;
};
inline TutorialWindowStandIn g_TutorialWindow;

inline bool IsTutorialActionPresent() { return FindTutorialWindow() != nullptr || g_TutorialWindow.present; }
inline bool IsTutorialShowing() {
    if (FindTutorialWindow() != nullptr) return IsTutorialWindowShowing();
    return g_TutorialWindow.present && g_TutorialWindow.showing;
}
inline int32_t GetTutorialPage() {
    if (FindTutorialWindow() != nullptr) {
        int32_t record = -1, required = 0;
        GetTutorialRecord(&record, &required);
        return record;
    }
    return g_TutorialWindow.page;
}
inline bool IsTutorialComplete() {
    if (FindTutorialWindow() != nullptr) return CanFinishTutorial() != 0;
    return g_TutorialWindow.advances >= g_TutorialWindow.stepsToComplete;
}
inline void AdvanceTutorial() {
    if (FindTutorialWindow() != nullptr) return AdvanceTutorialWindow();
    ++g_TutorialWindow.advances;
}
inline void CloseTutorial() {
    if (FindTutorialWindow() != nullptr) return CloseTutorialWindow();
    ++g_TutorialWindow.closes;
    g_TutorialWindow.showing = false;
}
