// The quiz screens' tests: the quiz's file system with its layout projects and finger picture, an action
// manager at 60 frames a second, and a loop that loads a screen.
#pragma once

#include <memory>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/src/minigame/15Quelbo/quelbo_layouts.h"

namespace quelbo_test {

class QuelboScreens : public QuelboFiles {
protected:
    void SetUp() override {
        QuelboFiles::SetUp();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        layouts = std::make_unique<zelk_test::CseProjects>(QuizLayouts());
        Mount("data/2d/picture", {FingerPictureMember()});
    }
    void TearDown() override {
        layouts.reset();
        g_pActionManager = savedManager;
        QuelboFiles::TearDown();
    }
    // Frames of file loading until the screen answers ready; false past the budget.
    template <class Screen>
    bool Load(Screen& screen, int budget = 200) {
        for (int i = 0; i < budget; ++i) {
            PumpFiles();
            if (screen.IsReady()) return true;
        }
        return false;
    }

    CActionManager manager;
    CActionManager* savedManager = nullptr;
    std::unique_ptr<zelk_test::CseProjects> layouts;
};

}  // namespace quelbo_test
