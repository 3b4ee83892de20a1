// The club's receipt drawn by the visit manager in its 2-D pass: the receipt layout loaded from its project,
// the open and close cues played from a loaded common sheet, the payment talk held open by the talk system
// and the money board rolling the payment.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/hud/money_board.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_pass.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/number_text.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr uint32_t kOpenCue = 0x10011, kCloseCue = 0x10000;

// The receipt project: object 0 with the title, label and amount text nodes 37-47 and animations 0-2.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> ReceiptProject() {
    std::vector<int> numbers;
    for (int n = 37; n <= 47; ++n) numbers.push_back(n);
    zelk_test::CsbObjectSpec object = zelk_test::csb_tree(numbers, kCsbNodeText, 10);
    object.anims = {{0, 0, 10, {}}, {1, 0, 10, {}}, {2, 0, 10, {}}};
    zelk_test::CsbProjectSpec project;
    project.objects.push_back(object);
    return {{"pjs_kyaba_receipt", project}};
}

class ClubReceiptScreen : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
        WriteSheet("se_common", zelk_test::numbered_cues(18, 0, 1000));
        InstallTable({{1, "se_common"}});
        ASSERT_EQ(snd_cue::LoadSheet(1, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(1));
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_CabaretVisitBill = CabaretVisitBill{};
        // The receipt waits for a running screen fade: each test starts without one and puts back the one it found.
        savedFade = g_ScreenFade;
        g_ScreenFade = ScreenFadeState{};
        savedFont = g_pFont;
        g_pFont = &font;
        layouts = std::make_unique<zelk_test::CseProjects>(ReceiptProject());
    }
    void TearDown() override {
        if (manager_ != nullptr) manager_->DestroyAll();
        layouts.reset();
        g_pFont = savedFont;
        g_ScreenFade = savedFade;
        g_pSaveData = savedData;
        g_CabaretVisitBill = CabaretVisitBill{};
        SceneCameras.currentPass = 0;
        SoundCoreTest::TearDown();
    }
    // The playing voices of the cue: each play of a 1-second cue keeps its voice while no sound frame runs.
    static int32_t Plays(uint32_t cue) {
        int32_t n = 0;
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            n += v->m_cueId == cue ? 1 : 0;
        return n;
    }
    // The manager's draw in the 2-D pass; the number of prints it made.
    int32_t DrawPass22(CActCabaretManager* m) {
        zelk_test::CseProjects::Pump();
        const int32_t before = font.m_prints;
        SceneCameras.currentPass = 22;
        m->Draw();
        return font.m_prints - before;
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CFont font;
    CFont* savedFont = nullptr;
    ScreenFadeState savedFade{};
    std::unique_ptr<zelk_test::CseProjects> layouts;
};

TEST_F(ClubReceiptScreen, ThePaymentTalkShowsTheReceiptUntilThePaidBoardStopsThenItCloses) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* board = dynamic_cast<CActionBoard*>(CreateAction(kBoardActionId, nullptr));
    ASSERT_NE(board, nullptr);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->RequestPauseA();  // the waiter's talk is open
    ASSERT_TRUE(talk->IsTalkBusy());
    m->flags |= kCabaretReady;
    m->currentScene = kScenePaymentTalk;
    g_CabaretVisitBill.setCharge = 8400;
    g_CabaretVisitBill.serviceCharge = 3150;

    for (int32_t i = 0; i < 10 && (m->presentation.receipt == nullptr || !m->presentation.receipt->IsBuilt()); ++i)
        DrawPass22(m);
    ASSERT_NE(m->presentation.receipt, nullptr);
    ASSERT_TRUE(m->presentation.receipt->IsBuilt());
    CSEObj* receipt = m->presentation.receipt->GetObj(0);
    ASSERT_NE(receipt, nullptr);
    EXPECT_FALSE(receipt->IsHidden()) << "shown with the talk";
    EXPECT_EQ(Plays(kOpenCue), 1);

    // Every later frame of the talk prints the title and the five rows, the total last.
    char total[256] = {};
    FormatLargeNumber(total, sizeof total, 8400 + 3150, 0, false);
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(DrawPass22(m), 11) << frame;
        EXPECT_STREQ(font.m_lastText, total) << frame;
    }
    EXPECT_EQ(Plays(kOpenCue), 1) << "the open cue plays once";

    // Paid while the board still rolls the payment: the receipt stays.
    m->flags |= kCabaretBillPaid;
    NotifyMoneyBoard(0, -11550, 1, 0, 0);
    ASSERT_TRUE(IsMoneyBoardAnimating());
    EXPECT_EQ(DrawPass22(m), 11);
    EXPECT_EQ(Plays(kCloseCue), 0);
    for (int32_t i = 0; i < 100 && IsMoneyBoardAnimating(); ++i) board->Update();
    ASSERT_FALSE(IsMoneyBoardAnimating());

    // The board has stopped: the closing animation and its cue, once, and no more texts.
    EXPECT_EQ(DrawPass22(m), 0);
    EXPECT_EQ(receipt->m_animIndex, 2);
    EXPECT_EQ(Plays(kCloseCue), 1);
    EXPECT_EQ(DrawPass22(m), 0);
    EXPECT_EQ(Plays(kCloseCue), 1) << "the closing starts once";
    talk->ReleasePauseA();
}

}  // namespace
