/*
 * Checks the disco ball effect from its parameter record up to the draw passes of its manager.
 * Parameters reach a ball as file bytes in its loader, go into base when Update finds them loaded,
 * and ApplyParams turns base and the linked factors into effective, which the tests compare. The
 * stage id, the switch, the factor list and the action manager pointer are global, so a test that
 * changes one has to put it back or leave that to TearDown.
 */
#include "src/effect/effect_discoball.h"
#include "src/effect/effect_off_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/file/file_base.h"
#include "src/mission/mission_stack.h"
#include "src/stage/effect_update.h"
#include "tests/support/discoball_file_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_discoball_test {

// A parameter file that has arrived with the given bytes.
class ArrivedFile : public CFileBase {
public:
    // The bytes are taken by value and moved into m_bytes, so the caller's vector may go away.
    // buffer may only be set after that move, because it points into the member's storage.
    explicit ArrivedFile(std::vector<uint8_t> bytes)
        : CFileBase("fixture", 9, kFileLoadCallerBuffer, 0, 0, false, nullptr, 0, true), m_bytes(std::move(bytes)) {
        loaded = true;
        result = 1;
        externalBuffer = true;
        buffer = m_bytes.data();
        size = uint32_t(m_bytes.size());
    }
    // Answers from the plain flag, so a test can hold the file back by clearing loaded and let it
    // arrive by setting it again.
    bool IsLoaded() const override { return loaded; }

private:
    std::vector<uint8_t> m_bytes;
};

class DiscoTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
    }
    // Balls go before the managers they are linked to. The switch is global and one test turns it
    // off, so it is turned on again for whichever test follows.
    void TearDown() override {
        for (EffectDiscoball* b : made) delete b;
        actions.DestroyAll();
        g_pActionManager = previous;
        DiscoballSwitchOn();
    }
    // Creates a ball from default settings and notes it for deletion in TearDown. A test that
    // deletes a ball itself must take it out of made first, or it would be deleted twice. Null
    // comes back when Create fails, and is not noted.
    EffectDiscoball* Make() {
        DiscoballDesc desc;
        ResetDiscoballDesc(&desc);
        EffectDiscoball* b = EffectDiscoball::Create(desc);
        if (b != nullptr) made.push_back(b);
        return b;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
    std::vector<EffectDiscoball*> made;
};

TEST(DiscoFile, ReadsTheFirstEightyBigEndianBytes) {
    DiscoballParams p = kDiscoballDefaultParams;
    p.ScaleValid = 1;
    p.SpotIntensity = 7.5f;
    p.IntensityScale = 3.0f;
    DiscoballParams out{};
    std::vector<uint8_t> bytes = zelk_test::WriteDiscoballFile(p, 16);
    ASSERT_TRUE(ReadDiscoballParams(&out, bytes.data(), bytes.size()));
    EXPECT_EQ(out.SpotIntensity, 7.5f);
    EXPECT_EQ(out.IntensityScale, 3.0f);
    p.ScaleValid = 0;
    bytes = zelk_test::WriteDiscoballFile(p);
    ASSERT_TRUE(ReadDiscoballParams(&out, bytes.data(), bytes.size()));
    // out still holds 3.0 from the first read, so finding 1.0 shows that the reader writes the
    // field and does not just skip it.
    EXPECT_EQ(out.IntensityScale, 1.0f) << "field 0 of 0 ignores the file's scale";
    EXPECT_EQ(out.ScaleValid, 1);
    // The record takes exactly 80 bytes. The first read passed with more than that, and dropping
    // one byte here leaves too few.
    bytes.pop_back();
    EXPECT_FALSE(ReadDiscoballParams(&out, bytes.data(), bytes.size())) << "79 bytes are no record";
}

// Only the listed pairs of stage and ball number have a parameter file: another ball of a listed stage has none.
TEST(DiscoFile, OnlyTheTablesStageAndBallPairsHaveAFile) {
    const int32_t saved = CMissionStack::GetStageId();
    struct Case {
        int32_t stage, ball;
        bool file;
    };
    // Stages 93 and 2 are each tried with their own ball and with the other's, so a lookup by
    // stage alone would fail. Where there is no file, the path must also be left empty.
    const Case cases[] = {{93, 1, true}, {93, 2, false}, {2, 2, true}, {2, 1, false}, {5, 1, false}};
    for (const Case& c : cases) {
        CMissionStack::SetStageId(c.stage);
        DiscoballDesc d;
        EXPECT_EQ(SetDiscoballFilePath(&d, c.ball), c.file) << c.stage << "/" << c.ball;
        EXPECT_EQ(d.path[0] != '\0', c.file) << c.stage << "/" << c.ball;
    }
    CMissionStack::SetStageId(saved);
}

TEST_F(DiscoTest, FactorsScaleTheSixTermsTogether) {
    EffectDiscoball* ball = Make();
    ASSERT_NE(ball, nullptr);
    const DiscoballParams& d = kDiscoballDefaultParams;
    // The upper 32 bits of the argument carry the factor as float bits, hence the shift.
    // 0x3F000000 is 0.5f, and two such factors multiply to 0.25.
    DiscoballFactor* a = AddDiscoballFactor(uint64_t(0x3F000000u) << 32);  // 0.5
    DiscoballFactor* b = AddDiscoballFactor(uint64_t(0x3F000000u) << 32);
    ball->ApplyParams();
    EXPECT_FLOAT_EQ(ball->effective.IntensityScale, 0.25f);
    EXPECT_FLOAT_EQ(ball->effective.SpotIntensity, d.SpotIntensity * 0.25f);
    EXPECT_FLOAT_EQ(ball->effective.SpotLevel, d.SpotLevel * 0.25f);
    EXPECT_FLOAT_EQ(ball->effective.ShaftA, d.ShaftA * 0.25f);
    EXPECT_FLOAT_EQ(ball->effective.ShaftE, d.ShaftE * 0.25f);
    EXPECT_FLOAT_EQ(ball->effective.ShaftB, d.ShaftB) << "not a scaled term";
    // Factors sit in one shared list, so each is unlinked before its memory is freed; otherwise
    // the next ApplyParams would walk over a deleted node.
    RemoveDiscoballFactor(a);
    RemoveDiscoballFactor(b);
    delete a;
    delete b;
    ball->base.IntensityScale = 2.0f;  // as a file may give it
    ball->ApplyParams();
    EXPECT_FLOAT_EQ(ball->effective.IntensityScale, 2.0f);
    EXPECT_FLOAT_EQ(ball->effective.SpotIntensity, d.SpotIntensity * 2.0f);
    // The base scale is still 2.0 here, yet SpotIntensity is expected to fall from twice the
    // default to the plain default. So a linked factor is not multiplied with the scale from the
    // file.
    DiscoballFactor* unit = AddDiscoballUnitFactor();
    ball->ApplyParams();
    EXPECT_EQ(ball->effective.SpotIntensity, d.SpotIntensity) << "a factor of exactly 1 leaves the terms";
    RemoveDiscoballFactor(unit);
    delete unit;
}

TEST_F(DiscoTest, APendingFileFreezesTheBallUntilItArrives) {
    EffectDiscoball* ball = Make();
    ASSERT_NE(ball, nullptr);
    DiscoballParams p = kDiscoballDefaultParams;
    p.ScaleValid = 0;
    p.IntensityScale = 9.0f;
    p.SpinSpeed[1] = 0.5f;
    ball->loader = new ArrivedFile(zelk_test::WriteDiscoballFile(p));
    // ArrivedFile starts out loaded; clearing the flag turns it into a file still on its way.
    ball->loader->loaded = false;
    ball->Update(1.0f);
    EXPECT_EQ(ball->angles[1], 0.0f) << "frozen while loading";
    EXPECT_FALSE(ball->TakesPart());
    ball->loader->loaded = true;
    ball->Update(2.0f);
    EXPECT_EQ(ball->loader, nullptr);
    EXPECT_EQ(ball->base.IntensityScale, 1.0f);
    // Only the second Update turns the ball: 2.0 * 0.5 * 0.10471976 = 0.10471976. The 1.0 passed
    // while frozen is not made up later, and the file's spin speed already counts in the Update
    // that takes it in.
    EXPECT_NEAR(ball->angles[1], 2.0f * 0.5f * 0.10471976f, 1e-6f);
    const float sy = std::sin(ball->angles[1]);
    EXPECT_NEAR(ball->rotation[2][0], sy, 1e-6f);

    // A short file keeps the defaults, and the ball shows.
    EffectDiscoball* other = Make();
    std::vector<uint8_t> bytes = zelk_test::WriteDiscoballFile(p);
    // 40 bytes is half a record, so the read fails. The loader must still be let go, or the ball
    // would stay frozen for good.
    bytes.resize(40);
    other->loader = new ArrivedFile(bytes);
    other->Update(1.0f);
    EXPECT_EQ(other->loader, nullptr);
    EXPECT_EQ(other->base.SpinSpeed[1], kDiscoballDefaultParams.SpinSpeed[1]);
    EXPECT_TRUE(other->TakesPart());
}

TEST_F(DiscoTest, TheSwitchStopsDrawingButNotTurning) {
    EffectDiscoball* ball = Make();
    ASSERT_NE(ball, nullptr);
    EffectDiscoballMngr* m = EffectDiscoballMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    zelk_test::recording_context recording;
    // Entering an effect-off range (range slot 15) turns the switch off, leaving turns it on.
    OnEnterEffectOffRange(nullptr, 0);
    EXPECT_EQ(DiscoballSwitch(), 0);
    actions.m_groupScale[0] = 1.0f;
    // Called for its effect, with the answer dropped. No test line calls Update here, so the turn
    // checked below has to come from this call or from RunPass, with the time scale of group 0 set
    // to 1.
    m->IsActive();
    m->RunPass(kDiscoballDrawGroup);
    EXPECT_TRUE(recording.packets().empty());
    EXPECT_GT(ball->angles[1], 0.0f);
    OnLeaveEffectOffRange(nullptr, 0, 0);
    EXPECT_EQ(DiscoballSwitch(), 1);
    m->RunPass(kDiscoballDrawGroup);
    EXPECT_FALSE(recording.draws().empty()) << "the blurs of the spot and shaft passes";
    // A disabled ball takes no part: nothing to draw.
    recording.clear();
    // The switch is on again at this point, so an empty recording can only be due to the ball's
    // own flag.
    ball->enabled = 0;
    m->RunPass(kDiscoballDrawGroup);
    EXPECT_TRUE(recording.packets().empty());
}

TEST_F(DiscoTest, TheManagerGoesInTheFrameAfterItsLastBall) {
    zelk_test::ScopedGraphics graphics;  // the manager's quad is a vertex buffer
    EffectDiscoball* ball = Make();
    ASSERT_NE(ball, nullptr);
    EffectDiscoballMngr* m = EffectDiscoballMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    updates->Update();  // set up: the quad and draw group 9
    EXPECT_NE(m->quad, nullptr);
    EXPECT_EQ(updates->DrawListHead(kDiscoballDrawGroup)->next_owner(), m);
    // One ball is still linked, so this pass must keep the manager.
    updates->PostUpdate();
    EXPECT_EQ(EffectDiscoballMngr::GetInstance(), m);
    // The ball is deleted by hand on the next line, so TearDown must no longer know it.
    made.clear();
    delete ball;
    updates->PostUpdate();
    EXPECT_EQ(EffectDiscoballMngr::GetInstance(), nullptr);
    updates->DestroyNow();
    g_pActionManager = nullptr;
    EXPECT_EQ(Make(), nullptr) << "no effect update manager to register with";
    g_pActionManager = &actions;
}

TEST_F(DiscoTest, AManagerThatGoesFirstLeavesItsBallsUnlinked) {
    EffectDiscoball* a = Make();
    EffectDiscoball* b = Make();
    ASSERT_NE(b, nullptr);
    // Both balls outlive the manager here and are deleted later in TearDown. Their links have to
    // be cleared now, or they would still refer to a list head that is gone.
    actions.DestroyAll();  // the effect update manager releases the disco manager with the stage
    EXPECT_EQ(EffectDiscoballMngr::GetInstance(), nullptr);
    EXPECT_FALSE(a->link.is_linked());
    EXPECT_FALSE(b->link.is_linked());
}

TEST(DiscoOverride, ThePlayerHoldsOneFactorFromItsBlock) {
    // The factor is the float at offset 8, the last four of the 12 bytes.
    uint8_t block[12] = {};
    const float half = 0.5f;
    std::memcpy(block + 8, &half, 4);
    EffectCmnData data;
    data.kind = block;
    data.kindSize = sizeof block;
    EffectEventParams params;
    params.element = &data;
    {
        EffectDiscoballOverrideEventPlayer player;
        ASSERT_TRUE(player.Begin(params));
        ASSERT_TRUE(player.Begin(params));  // ends the earlier factor first
        bool any = false;
        // Had the second Begin added a factor instead of replacing the first, the product would be
        // 0.5 * 0.5 = 0.25.
        EXPECT_FLOAT_EQ(DiscoballFactorProduct(&any), 0.5f);
        EXPECT_TRUE(any);
        player.End();
        DiscoballFactorProduct(&any);
        EXPECT_FALSE(any);
        // Begun once more so that the player still holds a factor when the scope ends and its
        // destructor runs.
        ASSERT_TRUE(player.Begin(params));
    }
    // Starts as true, so the check passes only if the call itself writes false.
    bool any = true;
    DiscoballFactorProduct(&any);
    EXPECT_FALSE(any) << "destruction removes the factor";
    // params points at data, so the shorter size is seen by the next Begin. With 11 bytes the
    // float at offset 8 is one byte short, and Begin refuses.
    data.kindSize = 11;
    EffectDiscoballOverrideEventPlayer shortBlock;
    EXPECT_FALSE(shortBlock.Begin(params));
}

}  // namespace effect_discoball_test
}  // namespace
