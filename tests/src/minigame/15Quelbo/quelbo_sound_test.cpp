// The quiz waits for its cue sheets through the sound layer: the game's own layer answers for a sheet id, as
// the cue system's sheet table sees it.
#include "src/minigame/15Quelbo/quelbo_sound.h"

#include <gtest/gtest.h>

#include "src/snd_sys_cue/snd_cue.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using mng_quelbo::CQuelboSoundLayer;

class QuelboSheets : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("quiz_chicken", zelk_test::numbered_cues(3));
        InstallTable({{604, "quiz_chicken"}});
        CQuelboSoundLayer::Use(nullptr);
    }
};

TEST_F(QuelboSheets, ASheetIsAvailableOnceLoadedAndASheetTheTableDoesNotKnowAlways) {
    CQuelboSoundLayer& sound = CQuelboSoundLayer::Get();
    EXPECT_FALSE(sound.IsSheetAvailable(604)) << "known, not loaded";
    sound.LoadSheet(604);
    EXPECT_FALSE(sound.IsSheetAvailable(604)) << "still loading";
    ASSERT_TRUE(StepUntilReady(604));
    EXPECT_TRUE(sound.IsSheetAvailable(604));
    EXPECT_TRUE(sound.IsSheetAvailable(609)) << "a sheet the table does not list keeps nobody waiting";
    EXPECT_TRUE(sound.IsSheetAvailable(0));
    sound.ReleaseSheet(604);
}

}  // namespace
