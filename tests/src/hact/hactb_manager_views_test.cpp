// What the heat-action manager puts on the screen around a heat action: the first-person view's cursor goes
// when the heat-action camera takes over, and an open tutorial prompt draws in the 2-D pass in any state.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/hact/hact_manager.h"
#include "src/hud/press_notice.h"
#include "src/scene/scene_pass.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {
namespace hactb_manager_views_test {

// Checks two things the heat-action manager does to the screen, each with an action manager of the
// test's own put in place of the global one and taken out again at the end. The first test makes a
// first-person camera current and watches the cursor around CreateCamera. The second opens a
// tutorial prompt, forces the manager into four states in turn and counts the texts the font
// prints in a 3-D and a 2-D pass.
class EyeCamera : public CCameraBase {
public:
    EyeCamera() { m_kind = kCameraKindFirstPerson; }
    void Update() override {}
};

TEST(HActManagerViews, LeavingAFirstPersonViewClosesItsCursor) {
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* cursor = new CActionFirstPersonCursor(kFirstPersonCursorActionId, 18, 10, kActionNoParent);
    auto* manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    struct Case {
        bool firstPerson;
        bool shownAfter;
    };
    // The order counts: the eye camera added in the second round stays current, so the round
    // without it has to come first.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.firstPerson);
        if (c.firstPerson) {
            auto* eye = new EyeCamera();
            const uint32_t eyeId = cameras->AddCamera(eye);
            ASSERT_NE(eyeId, kCameraIdFailure);
            cameras->SwitchNow(int32_t(eyeId), 0);
            ASSERT_EQ(cameras->GetCurrentCamera(), eye);
        }
        // Shown anew in each round, so that the second result does not depend on what the first
        // round left.
        cursor->Show();
        manager->CreateCamera();
        EXPECT_EQ(cursor->IsShown(), c.shownAfter);
        manager->ReleaseCamera();
    }
    delete manager;
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
}

class HActManagerTutorialDraw : public HactdInputTest {
protected:
    void SetUp() override {
        HactdInputTest::SetUp();
        g_pFont = &font;
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    }
    void TearDown() override {
        // The manager goes while the test's action manager is still the global one; the saved
        // pointer comes back only after that one is deleted.
        delete manager;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        SceneCameras.currentPass = 0;
        g_pFont = nullptr;
        HactdInputTest::TearDown();
    }
    CFont font;
    zelk_test::ScopedBatchList batch;
    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionHActManager* manager = nullptr;
};

TEST_F(HActManagerTutorialDraw, AnOpenTutorialDrawsInTheTwoDPassWhateverTheState) {
    manager->OpenTutorial("Title", "Body");
    for (int i = 0; i < 2; ++i) {
        LayoutFrame();
        PadFrame(0);
        manager->m_tutorial.Update();
    }
    ASSERT_TRUE(manager->IsTutorialShown());
    for (const int32_t state : {int32_t(eHActIdle), int32_t(eHActSetup), int32_t(eHActPlay), int32_t(eHActFinish)}) {
        SCOPED_TRACE(state);
        manager->m_state = state;
        // The counter adds up over draws. It is cleared once per state, so the 2 expected from
        // pass 22 also relies on the 3-D pass having printed nothing.
        font.m_prints = 0;
        SceneCameras.currentPass = 1;  // a 3-D pass draws no prompt
        manager->Draw();
        EXPECT_EQ(font.m_prints, 0);
        SceneCameras.currentPass = 22;
        manager->Draw();
        EXPECT_EQ(font.m_prints, 2) << "both texts of the prompt";
    }
    manager->m_state = eHActIdle;
}

}  // namespace hactb_manager_views_test
}  // namespace
