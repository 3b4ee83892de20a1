// The stage-part base: the activation step that follows the layout's active word, holding, and the
// whole-set switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsCallLog;
using parts_test::PartsRecordingPart;

// Taking the log also empties it, so each check sees only the calls made since the last one. The
// log is shared by all tests in the program, which is why tests also clear it before their first
// step.
std::vector<std::string> PartsBaseTakeLog() {
    std::vector<std::string> log = PartsCallLog();
    PartsCallLog().clear();
    return log;
}

TEST(StagePartBase, ConstructedInactiveShownWithoutLayout) {
    PartsRecordingPart part;
    EXPECT_EQ(part.IsActive(), 0);
    EXPECT_EQ(part.IsHeld(), 0);
    EXPECT_EQ(part.GetLayout(), nullptr);
    EXPECT_FALSE(part.IsHiddenEntity());
}

TEST(StagePartBase, FollowsTheLayoutsActiveWord) {
    CFileStagePgl layout(nullptr, 4, 0, 0);
    PartsRecordingPart part;
    part.SetLayout(&layout);
    PartsCallLog().clear();

    part.Update();  // word 0, inactive: nothing
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{});

    layout.activeWord = 1;
    part.Update();  // activated; the per-frame work starts with the next frame
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{"part Activate"});
    EXPECT_EQ(part.IsActive(), 1);
    EXPECT_FALSE(part.IsHiddenEntity());
    // The word has not changed, so there is no second Activate, only the per-frame work that the
    // activating update left out.
    part.Update();
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{"part UpdateGeometries"});

    layout.activeWord = 0;
    part.Update();  // deactivated, hidden, and still one more round of per-frame work after the hook
    EXPECT_EQ(PartsBaseTakeLog(), (std::vector<std::string>{"part Deactivate", "part UpdateGeometries"}));
    EXPECT_EQ(part.IsActive(), 0);
    EXPECT_TRUE(part.IsHiddenEntity());
    // The extra round of work happens only in the update that switches the part off. From then on
    // an inactive part does nothing.
    part.Update();
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{});
}

TEST(StagePartBase, HeldPartKeepsItsStateUntilTheHoldEnds) {
    CFileStagePgl layout(nullptr, 4, 0, 0);
    layout.activeWord = 1;
    PartsRecordingPart part;
    part.SetLayout(&layout);
    // The direct call makes the part active without an Update, so the hold below starts from a
    // known state.
    part.RunActivation();
    part.SetHeld(1);
    PartsCallLog().clear();

    layout.activeWord = 0;
    // Word 0 would normally switch the part off. The hold skips only that step, so the active part
    // still does its per-frame work in both updates.
    part.Update();
    part.Update();
    EXPECT_EQ(PartsBaseTakeLog(), (std::vector<std::string>{"part UpdateGeometries", "part UpdateGeometries"}));
    EXPECT_EQ(part.IsActive(), 1);

    // A held inactive part stays off even when its layout turns on.
    part.RunDeactivation();
    layout.activeWord = 1;
    PartsCallLog().clear();
    part.Update();
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{});
    EXPECT_EQ(part.IsActive(), 0);

    // The hold does not store missed changes. The next update simply compares the current word, 1,
    // with the inactive state and activates the part once.
    part.SetHeld(0);
    part.Update();
    EXPECT_EQ(PartsBaseTakeLog(), std::vector<std::string>{"part Activate"});
}

TEST(StagePartBase, PartWithoutLayoutStaysAsLastSwitched) {
    PartsRecordingPart part;
    PartsCallLog().clear();
    part.Update();
    EXPECT_EQ(part.IsActive(), 0);
    part.RunActivation();
    // With no layout there is no word to follow, so the part keeps the state from the direct call.
    // The first Update logged nothing because the part was inactive then.
    part.Update();
    EXPECT_EQ(part.IsActive(), 1);
    EXPECT_EQ(PartsBaseTakeLog(), (std::vector<std::string>{"part Activate", "part UpdateGeometries"}));
}

TEST(StagePartBase, ActivationAndDeactivationAreNotGuardedAgainstRepeats) {
    PartsRecordingPart part;
    PartsCallLog().clear();
    // Each call runs its hook again, so a caller that needs a hook to run once must check the
    // state first, as Update does.
    part.RunActivation();
    part.RunActivation();
    part.RunDeactivation();
    part.RunDeactivation();
    EXPECT_EQ(PartsBaseTakeLog(),
              (std::vector<std::string>{"part Activate", "part Activate", "part Deactivate", "part Deactivate"}));
}

// A geometry that logs its per-frame update.
class PartsBaseLoggingGeometry : public CStagePartsGeometry {
public:
    explicit PartsBaseLoggingGeometry(int n) : n_(n) {}
    void Update() override { PartsCallLog().push_back("geometry " + std::to_string(n_)); }

private:
    int n_;
};

TEST(StagePartBase, DefaultPerFrameWorkUpdatesEveryGeometryInListOrder) {
    // A plain CStageParts is needed here, because PartsRecordingPart logs its own line for
    // UpdateGeometries.
    CStageParts part;
    AttachStagePartGeometry(&part, new PartsBaseLoggingGeometry(1));
    AttachStagePartGeometry(&part, new PartsBaseLoggingGeometry(2));
    PartsCallLog().clear();
    // Calling this directly works although the part was never activated: the active check belongs
    // to Update, not to this method.
    part.UpdateGeometries();
    EXPECT_EQ(PartsBaseTakeLog(), (std::vector<std::string>{"geometry 1", "geometry 2"}));
    // The geometries were made with new and handed to the part, so they are released through it
    // before it goes out of scope.
    part.ReleaseAttachments();
}

}  // namespace
