#include "src/minigame/25Oichokabu/mini25_oichokabu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "engine/input/input_mouse.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/par_archive.h"
#include "port/button_assignment.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/camera/camera_manager.h"
#include "src/action/action_turn_page.h"
#include "src/action/screen_fade.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_cue/voice.h"
#include "src/wanderer/random15.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/scene/scene_pass.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/drawn_quads.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/sixaxis_listener.h"
#include "src/msg/language_index.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/stake_typing.h"

namespace {

class FinishRecorder final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int finishes = 0;
    bool lastSuccess = false;
};

// Decide, on a frame the player's decision is waited for: "start the game" on the title menu, the seat's box
// choice, its draw window, its dealer's draw window and its showdown; otherwise nothing. Only on even frames,
// so that each decide is a fresh press.
uint32_t HumanDecision(const CActionMini25Oichokabu& action, uint32_t frame) {
    if ((frame & 1) != 0) return 0;
    const auto* human = dynamic_cast<const COichokabuPlayerHodan*>(action.Seat(0));
    if (human == nullptr) return 0;
    const uint32_t decide = 1u << ConfirmButtonIndex;
    const OichokabuChain& t = action.transition;
    if (t.Contains(&CActionMini25Oichokabu::MenuUpdate) && action.menu.state == COichokabuMenu::kOpen &&
        action.menu.deciding == 0 && action.menu.cursor == 0)
        return decide;
    const bool ownTurn = action.currentPlayer == human;
    if (ownTurn && t.Contains(&CActionMini25Oichokabu::BoxChoice) && action.betWindowOpen == 0) return decide;
    if (ownTurn && t.Contains(&CActionMini25Oichokabu::BoxDraw) && human->drawWindowShown != 0 && human->drawDeciding == 0)
        return decide;
    if (human->dealer != 0 && t.Contains(&CActionMini25Oichokabu::DealerDrawDecision) && human->dealerDrawDeciding == 0)
        return decide;
    if (human->dealer != 0 && t.Contains(&CActionMini25Oichokabu::Showdown) && human->showdownRunning == 0 &&
        human->settlementTimer == 0)
        return decide;
    return 0;
}

constexpr int32_t kFlagsUsed[] = {584, 591, 592, 616, 966, 1383, 1384, 1393, 1394};

// Where each seat's name plate puts its name (node 4) and its seat marker (node 6), distinct for every seat.
constexpr float kPlateNamePlace[4][2] = {{200, 600}, {300, 610}, {400, 620}, {500, 630}};
constexpr float kPlateMarkerPlace[4][2] = {{230, 660}, {330, 670}, {430, 680}, {530, 690}};

// The main layout: sixteen plain objects, but the name plates (objects 1, 3, 5, 7) carry their name and
// marker places, and the badge template (object 8) its picture node 5 and animations 0 to 4.
zelk_test::CsbProjectSpec MainLayoutSpec() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(16);
    for (int32_t seat = 0; seat < 4; ++seat) {
        zelk_test::CsbObjectSpec plate = zelk_test::csb_tree({4, 6});
        plate.nodes[1].x = kPlateNamePlace[seat][0];
        plate.nodes[1].y = kPlateNamePlace[seat][1];
        plate.nodes[2].x = kPlateMarkerPlace[seat][0];
        plate.nodes[2].y = kPlateMarkerPlace[seat][1];
        p.objects[size_t(2 * seat + 1)] = plate;
    }
    zelk_test::CsbObjectSpec badge = zelk_test::csb_tree({5});
    for (uint8_t id = 1; id <= 4; ++id) {
        zelk_test::CsbAnimSpec anim;
        anim.id = id;
        badge.anims.push_back(anim);
    }
    p.objects[8] = badge;
    return p;
}

class OichokabuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        savedRandom = g_pMtRandom;
        savedMission = CurrentMissionStandIn;
        g_pActionManager = &manager;
        g_pSaveData = &save;
        g_pMtRandom = &random;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        save.SetCounterFor(2, 5000, 4);
    }
    void TearDown() override {
        manager.DestroyAll();
        if (liveScenario) CScenarioState::Destroy();
        if (packMount != 0) vqd::archive_unmount(packMount);
        if (picturesMount != 0) vqd::archive_unmount(picturesMount);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        // A mission queues its edition flag when it is made; the stand-in mission leaves nothing queued.
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
    }
    // The game's pack, mounted where its loader looks for it.
    void MountPack() {
        pack = zelk_test::write_par({{"oichokabu.par", zelk_test::write_par({}), 0, -1}});
        packMount = vqd::archive_mount("data/minigame/oichokabu", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(packMount, 0u);
    }
    // The rule pictures and the viewer's button picture, so that the viewer finishes loading.
    void MountRulePictures() {
        std::vector<zelk_test::ParMember> members;
        for (int32_t page = 0; page < 8; ++page)
            members.push_back({"rule_kabu" + std::to_string(page) + ".dds", zelk_test::small_dds(uint32_t(page + 1)), 0, -1});
        members.push_back({"rule_button.dds", zelk_test::small_dds(9), 0, -1});
        pictures = zelk_test::write_par(members);
        picturesMount = vqd::archive_mount("data/2d/picture", pictures.data(), pictures.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(picturesMount, 0u);
    }
    void Start() {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    // One frame with these buttons pressed on pad 0: the table runs, then the stake window it opened.
    void Frame(uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        action->Update();
        if (CActionMinigameBet* bet = StakeWindow()) bet->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }
    uint32_t HumanDecides() { return HumanDecision(*action, ++humanFrames); }
    // One frame with `held` down on pad 0, of which `pressed` went down this frame.
    void FrameHeld(uint32_t held, uint32_t pressed) {
        pads[0].held = held;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // The next card drawn from the deck will have this value (the deck's next played card of that value is
    // brought to the top); false when none is left.
    bool StackNextCard(int32_t value) {
        COichokabuCardManager& deck = action->cards;
        for (int32_t p = deck.drawnCount; p < COichokabuCardManager::kPlayedCards; ++p)
            if (deck.cards[deck.deckOrder[p]].month == value - 1) {
                std::swap(deck.deckOrder[p], deck.deckOrder[deck.drawnCount]);
                return true;
            }
        return false;
    }
    // Shows these first-card values on the four boxes, with cards of those values from the deck.
    void ShowBoxes(const int32_t (&values)[4]) {
        std::set<int32_t> used;
        for (int32_t b = 0; b < kOichokabuBoxes; ++b)
            for (int32_t i = 0; i < COichokabuCardManager::kPlayedCards; ++i) {
                mngHanafuda::CCard& card = action->cards.cards[i];
                if (card.month != values[b] - 1 || !used.insert(i).second) continue;
                action->table.boxSlots[b * kOichokabuBoxSlots].card = &card;
                break;
            }
    }
    // Frames until the step's entry has run (its work items are then on the chain); false after the limit.
    // The human decides where it must on the way.
    bool RunToStep(int32_t step, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (action->currentStep == step && action->nextStep != kOichokabuNoStep) return true;
            Frame(HumanDecides());
        }
        return false;
    }
    // Plays the round the generator state `seed` deals, from the first deal on, with seat `dealer` dealing
    // and the human staking `stake` through the stake window when it does not deal; returns on the frame
    // the showdown has ended and the payment step waits (false after the limit).
    bool PlayDealtRound(uint32_t seed, int32_t dealer, int32_t stake = 50, int limit = 3000) {
        if (!RunToStep(1)) return false;
        random.Seed(seed);
        action->dealerSeat = dealer;
        for (int i = 0; i < limit; ++i) {
            if (action->currentStep == 16 && action->nextStep == kOichokabuNoStep) return true;
            CActionMinigameBet* w = StakeWindow();
            if (w != nullptr && action->betWindowOpen != 0 && (w->m_betFlags & kMinigameBetOpen) != 0 && w->m_value == 0 &&
                w->IsLayoutReady()) {
                ConfirmStake(stake);
                continue;
            }
            Frame(HumanDecides());
        }
        return false;
    }
    // The value of the card dealt face-up to a seat's box (0 without a box, and for the dealer, who plays the
    // free box) and of the dealer's first card.
    int32_t BoxValue(int32_t seat) const {
        const COichokabuPlayerBase* s = action->Seat(seat);
        return s->box >= 0 && s->dealer == 0 ? OichokabuCardValue(action->table.BoxCard(s->box, 0)) : 0;
    }
    int32_t DealerValue() const { return OichokabuCardValue(action->table.DealerCard(0)); }
    // Frames until the payment has run (the count-down is on the chain); the frames it took.
    int PayRound(int limit = 40) {
        int frames = 0;
        while (frames < limit && !action->transition.Contains(&CActionMini25Oichokabu::UpdateRoundEndDisplay)) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // Frames until the round's results have counted down and the round-end window waits for a choice.
    bool ReachRoundEndWindow(int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (action->transition.Contains(&CActionMini25Oichokabu::UpdateRoundEndWindow) && action->roundEndCursor != 2 &&
                action->roundEndDeciding == 0)
                return true;
            Frame(HumanDecides());
        }
        return false;
    }
    // Picks the round-end window's entry (0 play again, 1 quit) with the pad and presses decide.
    void ChooseRoundEnd(int32_t entry) {
        Tap(entry == 0 ? kPadMenuUp : kPadMenuDown);
        Tap(1u << ConfirmButtonIndex);
    }
    // A scenario state with the story's named flags and the twenty first named counters, so that the won
    // rounds' counters 17-19 exist.
    void UseLiveScenario() {
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "KABU";
        for (int i = 0; i < 1400; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1400; ++i) d.namedFlags.push_back({0, i});
        for (uint16_t i = 0; i < 20; ++i) {
            d.counters.push_back({"C" + std::to_string(i), -30000, 30000});
            d.namedCounters.push_back({i, i});
        }
        scenarioImage = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(scenarioImage.data(), uint32_t(scenarioImage.size())), nullptr);
        liveScenario = true;
    }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }
    static CActionMinigameBet* StakeWindow() {
        return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    }
    // A press of the buttons, then a frame with them let go.
    void Tap(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    // The player types the amount on the open stake window, a decimal place at a time under its digit
    // cursor, and presses decide; returns once the window reports the decision, which the table takes in
    // its next frame.
    void ConfirmStake(int32_t amount) {
        CActionMinigameBet* w = StakeWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        for (int i = 0; i < 10 && !w->IsLayoutReady(); ++i) Frame();
        ASSERT_TRUE(w->IsLayoutReady());
        zelk_test::TypeStakeAmount(*w, amount, [&](uint32_t button) { Tap(button); });
        if (::testing::Test::HasFailure()) return;
        ASSERT_EQ(w->m_value, amount);
        Frame(1u << ConfirmButtonIndex);
        for (int i = 0; i < 120 && (w->m_betFlags & kMinigameBetDecided) == 0; ++i) {
            ASSERT_EQ(w->m_betFlags & kMinigameBetOpen, kMinigameBetOpen) << "the table closed the window early";
            Frame();
        }
        ASSERT_NE(w->m_betFlags & kMinigameBetDecided, 0u);
    }

    CActionManager manager;
    CSaveData save;
    CMtRandom random;
    FinishRecorder mission;
    ScreenFadeState savedFade{};
    CMtRandom* savedRandom = nullptr;
    CMission* savedMission = nullptr;
    zelk_test::CseProjects projects{{{kOichokabuMainLayout, MainLayoutSpec()},
                                     {kOichokabuResultLayout, zelk_test::simple_csb(14)},
                                     {kMinigameBetLayoutName, zelk_test::simple_csb(1)}}};
    std::string pack;
    uint32_t packMount = 0;
    std::string pictures;
    uint32_t picturesMount = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini25Oichokabu* action = nullptr;
    uint32_t humanFrames = 0;
    std::vector<uint8_t> scenarioImage;
    bool liveScenario = false;
};

TEST_F(OichokabuFlow, TheVisitLoadsShowsTheMenuAndDealsOneCardToEveryBoxAndTheDealer) {
    MountPack();
    Start();
    std::vector<int32_t> entered;
    for (int i = 0; i < 2000 && !(action->currentStep == 4 && action->nextStep != kOichokabuNoStep); ++i) {
        if (action->nextStep == kOichokabuNoStep && (entered.empty() || entered.back() != action->currentStep))
            entered.push_back(action->currentStep);
        Frame(HumanDecides());  // the player starts the game from the title menu
    }
    EXPECT_EQ(entered, (std::vector<int32_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(action->mainLayoutReady, 1);
    EXPECT_EQ(action->resultLayoutReady, 1);
    EXPECT_EQ(action->failed, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(616, 1), 1) << "the first visit is remembered";
    EXPECT_EQ(CScenarioState::TestNamedFlag(584, 1), 1);
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        ASSERT_NE(action->table.BoxCard(box, 0), nullptr) << box;
        EXPECT_EQ(action->table.BoxCard(box, 0)->faceDown, 0) << box;
        EXPECT_EQ(action->table.BoxCard(box, 1), nullptr) << box;
    }
    ASSERT_NE(action->table.DealerCard(0), nullptr);
    EXPECT_NE(action->table.DealerCard(0), action->table.BoxCard(0, 0));
    EXPECT_EQ(action->Dealer()->dealer, 1);
    EXPECT_EQ(mission.finishes, 0);
}

// Whether a block lies in the memory of a heap category.
bool InCategory(const void* block, int32_t category) {
    const vqd::heap_region* r = vqd::g_game_heap.category_region[category];
    const char* p = static_cast<const char*>(block);
    return r != nullptr && p >= r->base && p < r->base + r->size;
}

// The table's camera lives as long as the visit: whatever memory the visit's set-up runs in, the camera is
// made in the instance memory, and the set-up gives the caller's category back.
TEST_F(OichokabuFlow, TheSetUpMakesTheTablesCameraInTheInstanceMemory) {
    MountPack();
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(g_pActionCameraManager, nullptr);
    // One visit on the ordinary memory first, so that the tables the set-up fills for good have their room.
    Start();
    Frame();
    action->DestroyNow();
    action = nullptr;
    g_pActionCameraManager->Update();

    const uint32_t stackTop = vqd::g_heap_category_stack.top;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x400000), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    // Only inside this block does this thread count as the game's main thread, whose `new` takes the game
    // heap; what is found is checked after it, so that no failure report is made on the game heap.
    bool made = false, cameraInInstance = false, cameraInMission = true;
    int32_t categoryAfter = -1;
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        if (action != nullptr) {
            Frame();
            const CCameraBase* camera =
                action->cameraId >= 0 ? g_pActionCameraManager->FindCamera(action->cameraId) : nullptr;
            made = camera != nullptr;
            cameraInInstance = InCategory(camera, vqd::eHEAP_CATEGORY_INSTANCE);
            cameraInMission = InCategory(camera, vqd::eHEAP_CATEGORY_MISSION);
            categoryAfter = vqd::heap_current_category();
            action->DestroyNow();
            action = nullptr;
        }
        // The camera goes with the manager's next update, while its memory is still there.
        g_pActionCameraManager->Update();
        manager.DestroyAll();
    }
    vqd::g_library_context->main_thread_id = 0;
    while (vqd::g_heap_category_stack.top > stackTop) vqd::heap_pop_category();
    vqd::heap_shutdown();
    EXPECT_TRUE(made);
    EXPECT_TRUE(cameraInInstance);
    EXPECT_FALSE(cameraInMission);
    EXPECT_EQ(categoryAfter, vqd::eHEAP_CATEGORY_MISSION) << "the caller's category is given back";
}

TEST_F(OichokabuFlow, BettingRunsAfterTheDealerInSeatOrderAndTheDealerMovesOnEachRound) {
    MountPack();
    struct Case {
        int32_t dealer;
        int32_t bettors[3];
    };
    constexpr Case kCases[] = {{0, {1, 2, 3}}, {1, {2, 3, 0}}, {2, {3, 0, 1}}, {3, {0, 1, 2}}};
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        action->dealerSeat = c.dealer;
        for (int32_t round = 0; round < 2; ++round) {
            const int32_t dealer = (c.dealer + round) & 3;
            if (round == 1) {
                ASSERT_TRUE(ReachRoundEndWindow()) << c.dealer;
                ChooseRoundEnd(0);
                ASSERT_TRUE(RunToStep(3)) << c.dealer;
                EXPECT_EQ(action->dealerSeat, dealer) << "the next round's dealer is the next seat";
            }
            for (int32_t turn = 0; turn < 3; ++turn) {
                ASSERT_TRUE(RunToStep(4 + turn)) << c.dealer;
                ASSERT_NE(action->currentPlayer, nullptr);
                EXPECT_EQ(action->currentPlayer->seat, (c.bettors[turn] + round) & 3) << c.dealer << " turn " << turn;
                // The human's stake window: a stake of 50.
                if (action->currentPlayer->IsHuman()) {
                    Frame(Decide());
                    ConfirmStake(50);
                }
            }
            ASSERT_TRUE(RunToStep(7));
            EXPECT_EQ(action->currentPlayer, action->Dealer()) << "the dealer's own turn comes last";
            // The draws follow box order whoever owns the boxes: the owner, or the dealer for the free box.
            for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
                ASSERT_TRUE(RunToStep(8 + box));
                COichokabuPlayerBase* owner = action->table.Owner(box);
                EXPECT_EQ(action->currentPlayer, owner != nullptr ? owner : action->Dealer()) << "box " << box;
            }
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, TheFirstDealerIsTheNextDrawOfTheGameplayGeneratorAfterTheDeckIsShuffled) {
    MountPack();
    std::set<int32_t> dealers;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        random.Seed(seed);
        Start();
        Frame();
        // The same seed replayed: the visit's shuffle, then one draw whose two low bits name the seat.
        CMtRandom replay;
        replay.Seed(seed);
        g_pMtRandom = &replay;
        COichokabuCardManager deck;
        deck.Shuffle(action->table.deckPosition);
        const int32_t expected = int32_t(replay.Next() & 3u);
        g_pMtRandom = &random;
        for (int32_t i = 0; i < mngHanafuda::kCardCount; ++i)
            ASSERT_EQ(action->cards.deckOrder[i], deck.deckOrder[i]) << "seed " << seed << ": the shuffle draws first";
        EXPECT_EQ(action->dealerSeat, expected) << "seed " << seed;
        dealers.insert(action->dealerSeat);
        manager.DestroyAll();
    }
    EXPECT_GT(dealers.size(), 2u) << "the seeds reach several seats";
}

TEST_F(OichokabuFlow, TheStoryChoosesTheOpponentsTheirLevelAndTheStakeLimit) {
    MountPack();
    struct Case {
        const char* name;
        bool flag591, flag592;
        int32_t level;
        const std::type_info* opponents[3];
        int32_t stakeLimit;
    };
    const Case kCases[] = {
        {"neither flag", false, false, 0,
         {&typeid(COichokabuPlayerEnemyBessik), &typeid(COichokabuPlayerEnemyIspen), &typeid(COichokabuPlayerEnemyElvast)},
         200},
        {"flag 591", true, false, 1,
         {&typeid(COichokabuPlayerEnemyJuvrel), &typeid(COichokabuPlayerEnemyKestrum), &typeid(COichokabuPlayerEnemyDorvan)},
         500},
        {"flag 592", false, true, 2,
         {&typeid(COichokabuPlayerEnemyFanric), &typeid(COichokabuPlayerEnemyGilmet), &typeid(COichokabuPlayerEnemyHurdal)},
         1000},
        {"both: 591 comes first", true, true, 1,
         {&typeid(COichokabuPlayerEnemyJuvrel), &typeid(COichokabuPlayerEnemyKestrum), &typeid(COichokabuPlayerEnemyDorvan)},
         500},
    };
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(591, c.flag591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        EXPECT_EQ(action->opponentsLevel, c.level) << c.name;
        ASSERT_NE(action->Seat(0), nullptr);
        EXPECT_TRUE(action->Seat(0)->IsHuman()) << c.name;
        for (int32_t seat = 1; seat < 4; ++seat) {
            ASSERT_NE(action->Seat(seat), nullptr) << c.name;
            EXPECT_EQ(typeid(*action->Seat(seat)), *c.opponents[seat - 1]) << c.name << " seat " << seat;
            EXPECT_EQ(action->Seat(seat)->seat, seat) << c.name;
        }
        // The human's stake window is opened with the level's limit.
        action->dealerSeat = 3;
        ASSERT_TRUE(RunToStep(4)) << c.name;
        Frame(Decide());
        auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        ASSERT_NE(bet, nullptr) << c.name;
        EXPECT_EQ(bet->m_limit, c.stakeLimit) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, AnItemPushedWhileTheChainRunsWaitsForTheNextFrameAndTheNextStepForTheFrameAfterTheChainEmpties) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human bets first
    ASSERT_TRUE(RunToStep(4));
    ASSERT_TRUE(action->currentPlayer->IsHuman());
    // The box choice (decide) opens the stake window and pushes its item in this frame; the cancel pressed in the
    // same frame is not seen by an item that has not run yet.
    Frame(Decide() | Cancel());
    EXPECT_EQ(action->betWindowOpen, 1);
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow));
    EXPECT_NE(action->table.Owner(0), nullptr);
    auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(bet, nullptr);
    ConfirmStake(80);
    Frame();
    EXPECT_EQ(action->currentPlayer->stake, 80);
    EXPECT_TRUE(action->transition.IsEmpty());
    EXPECT_EQ(action->currentStep, 5) << "the step changes in the frame the chain empties";
    EXPECT_EQ(action->currentPlayer->seat, 0) << "but its entry waits for the next frame";
    Frame();
    EXPECT_EQ(action->currentPlayer->seat, 1);
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::BoxChoice));
}

TEST_F(OichokabuFlow, CancellingTheStakeFreesTheBoxAndTheChoiceRunsAgain) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 2;  // seats 3, then the human
    ASSERT_TRUE(RunToStep(5));
    COichokabuPlayerBase* human = action->currentPlayer;
    ASSERT_TRUE(human->IsHuman());
    Frame(Decide());
    ASSERT_EQ(action->betWindowOpen, 1);
    const int32_t box = human->box;
    ASSERT_GE(box, 0);
    EXPECT_EQ(action->table.Owner(box), human);
    EXPECT_FALSE(action->CanPause()) << "no pause while the stake window is open";
    auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(bet, nullptr);
    EXPECT_NE(bet->m_betFlags & kMinigameBetOpen, 0u);

    Frame(Cancel());
    EXPECT_EQ(action->betWindowOpen, 0);
    EXPECT_EQ(action->table.Owner(box), nullptr) << "the box is free again";
    EXPECT_EQ(human->done, 0);
    EXPECT_EQ(human->firstValue, 0);
    EXPECT_EQ(bet->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_FALSE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow));
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::BoxChoice));
    EXPECT_EQ(action->currentStep, 5);

    Frame(Decide());
    EXPECT_EQ(action->betWindowOpen, 1) << "the choice runs again and reopens the window";
    EXPECT_EQ(action->table.Owner(human->box), human);
}

TEST_F(OichokabuFlow, ThePauseQuestionsFollowTheMenuTheStakeWindowAndWhoseTurnItIs) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(2));
    Frame();
    EXPECT_EQ(action->IsSelectMenuRequested(), 1) << "the title menu is showing";
    EXPECT_FALSE(action->CanPause());
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(3));
    EXPECT_EQ(action->IsSelectMenuRequested(), 0) << "the game has started";
    ASSERT_TRUE(RunToStep(4));
    Frame();
    EXPECT_FALSE(action->currentPlayer->IsHuman());
    EXPECT_TRUE(action->CanPause()) << "a CPU seat's turn may be paused";
    ASSERT_TRUE(RunToStep(7));
    Frame();
    EXPECT_TRUE(action->currentPlayer->IsHuman()) << "the human deals";
    EXPECT_FALSE(action->CanPause()) << "the human's own turn may not";
}

TEST_F(OichokabuFlow, WithTheRulePicturesOpenTheStepsAndTheCardsStandStill) {
    MountPack();
    MountRulePictures();
    Start();
    ASSERT_TRUE(RunToStep(3));
    Frame();  // the deal's cards start moving
    const int32_t step = action->currentStep;
    const float x = action->table.BoxCard(3, 0)->position[0];
    Frame(1u << 3);
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr) << "the rules button opens the viewer";
    for (int i = 0; i < 200; ++i) Frame();
    ASSERT_TRUE(viewer->IsLoaded());
    EXPECT_EQ(action->currentStep, step);
    EXPECT_EQ(action->table.BoxCard(3, 0)->position[0], x);
    Frame(Cancel());
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "cancel closes the loaded viewer";
    for (int i = 0; i < 400 && action->currentStep == step; ++i) Frame();
    EXPECT_NE(action->currentStep, step) << "the table goes on once the viewer has gone";
}

TEST_F(OichokabuFlow, CancelClosesTheRulePicturesOnceTheirFilesHaveArrivedEvenWhenTheyCouldNotBeRead) {
    MountPack();
    struct Case {
        const char* name;
        bool picturesOnDisc;
    };
    // The pictures stay mounted once mounted: the case without them comes first.
    constexpr Case kCases[] = {{"no picture can be read", false}, {"the pictures are read", true}};
    for (const Case& c : kCases) {
        if (c.picturesOnDisc) MountRulePictures();
        Start();
        ASSERT_TRUE(RunToStep(3)) << c.name;
        const int32_t step = action->currentStep;
        Frame(1u << 3);
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        ASSERT_NE(viewer, nullptr) << c.name;
        for (int i = 0; i < 20; ++i) Frame();
        EXPECT_TRUE(viewer->IsLoaded()) << c.name << ": a picture that could not be read has arrived all the same";
        EXPECT_EQ(action->currentStep, step) << c.name << ": the table waits behind the viewer";
        Frame(Cancel());
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.name << ": the table is never shut behind it";
        for (int i = 0; i < 400 && action->currentStep == step; ++i) Frame();
        EXPECT_NE(action->currentStep, step) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, ClosingTheRulePicturesBringsBackTheHelpLineAndTheStakeWindowTheyHid) {
    MountPack();
    MountRulePictures();
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t step;
        bool helpLine;     // the help line is up when the viewer opens
        bool stakeWindow;  // the stake window is up when the viewer opens
    };
    constexpr Case kCases[] = {
        {"the human deals: the help line is up while the cards go out", 0, 3, true, false},
        {"the human stakes first: the help line and the stake window are up", 3, 4, true, true},
    };
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = c.dealer;
        ASSERT_TRUE(RunToStep(c.step)) << c.name;
        Frame(c.stakeWindow ? Decide() : 0);
        ASSERT_EQ(action->helpShown, c.helpLine ? 1 : 0) << c.name;
        ASSERT_EQ(action->betWindowOpen, c.stakeWindow ? 1 : 0) << c.name;
        auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        ASSERT_EQ(bet != nullptr, c.stakeWindow) << c.name;

        Frame(1u << 3);
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        ASSERT_NE(viewer, nullptr) << c.name;
        EXPECT_EQ(action->helpShown, 0) << c.name << ": the viewer covers the help line";
        if (bet != nullptr) EXPECT_EQ(bet->m_betFlags & kMinigameBetOpen, 0u) << c.name << ": the stake window waits";
        for (int i = 0; i < 20 && !viewer->IsLoaded(); ++i) Frame();
        ASSERT_TRUE(viewer->IsLoaded()) << c.name;

        Frame(Cancel());
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.name;
        EXPECT_EQ(action->helpShown, c.helpLine ? 1 : 0) << c.name << ": the help line comes back only if it was up";
        EXPECT_EQ(action->helpHiddenByViewer, 0) << c.name;
        if (bet != nullptr) {
            EXPECT_NE(bet->m_betFlags & kMinigameBetOpen, 0u) << c.name << ": the stake window takes input again";
            EXPECT_EQ(action->betWindowOpen, 1) << c.name;
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow)) << c.name;
            // The cancel that closed the viewer did not also take the stake back; a stake still goes through.
            EXPECT_EQ(action->table.Owner(action->currentPlayer->box), action->currentPlayer) << c.name;
            ConfirmStake(50);
            Frame();
            EXPECT_EQ(action->currentPlayer->stake, 50) << c.name;
            EXPECT_EQ(action->currentStep, c.step + 1) << c.name;
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, ARoundThatLeavesNoPointsEndsTheVisitThroughTheMissionAndParks) {
    MountPack();
    save.SetCounterFor(2, 300, 4);
    Start();
    // The human deals a 3 and loses more to the three boxes than its 300 points.
    ASSERT_TRUE(PlayDealtRound(5, 0));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_TRUE(ReachRoundEndWindow());
    ASSERT_EQ(save.GetCounterFor(2, 4), 0);
    ChooseRoundEnd(0);
    int frames = 0;
    while (mission.finishes == 0 && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(action->leaving, 1);
    EXPECT_EQ(action->outOfPoints, 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 1) << "the game counts as played";
    EXPECT_NE(g_ScreenFade.mode, 0);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17);
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ARoundPaysTheHumansResultCountsItDownAndQuittingEndsTheVisitAfter181Frames) {
    UseLiveScenario();
    MountPack();
    save.SetCounterFor(2, 1000, 4);
    save.WriteS32(kOichokabuWinningsAt, int32_t(kOichokabuWinningsCap - 20));
    Start();
    // A CPU deals itself a 3; the human stakes 120 on a 6 and its hand wins it.
    ASSERT_TRUE(PlayDealtRound(5, 1, 120));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_EQ(BoxValue(0), 6);
    COichokabuPlayerBase* human = action->Seat(0);
    const int32_t wonBefore = CScenarioState::GetNamedCounter(17);
    Frame();
    EXPECT_EQ(save.GetCounterFor(2, 4), 1120) << "the round's result is paid into the points";
    EXPECT_EQ(uint32_t(save.ReadS32(kOichokabuWinningsAt)), kOichokabuWinningsCap) << "the winnings stop at the cap";
    EXPECT_EQ(action->humanWon, 1);
    EXPECT_EQ(action->storedResults[0], 120);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(human->roundResult, 120 - int32_t(120.0f / 60.0f * 30.0f)) << "half way through the count-down";
    ASSERT_TRUE(ReachRoundEndWindow(100));
    EXPECT_EQ(human->roundResult, 0);
    EXPECT_EQ(action->storedResults[0], 0);
    EXPECT_EQ(action->roundOver, 1);

    ChooseRoundEnd(1);
    int blink = 0;
    while (action->roundEndCursor != 2 && blink < 200) {
        Frame();
        ++blink;
    }
    EXPECT_GE(blink, 55) << "the decision blinks first";
    EXPECT_EQ(action->leaving, 1);
    EXPECT_EQ(action->outOfPoints, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 1);
    EXPECT_EQ(CScenarioState::GetNamedCounter(17), wonBefore + 1) << "the last round counts as won";
    Frame();
    ASSERT_NE(g_ScreenFade.mode, 0) << "the screen fades out";
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateLeaveCountdown));
    int frames = 0;
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 181);
    EXPECT_EQ(mission.lastSuccess, true);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17);
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ALosingRoundTakesThePointsAndPlayingAgainPassesTheDealerOn) {
    UseLiveScenario();
    MountPack();
    save.SetCounterFor(2, 1000, 4);
    save.WriteS32(kOichokabuWinningsAt, 7);
    Start();
    // The human deals a 3 against the boxes' 6, 8 and 7 and pays each of them its stake (106 + 92 + 128).
    ASSERT_TRUE(PlayDealtRound(5, 0));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_EQ(action->Seat(0)->roundResult, -326);
    // Each result voice comes 60 frames after its settlement: the last one after the showdown has ended.
    for (int i = 0; i < 120 && action->resultVoicesPlayed < 3; ++i) {
        ASSERT_TRUE(action->transition.IsEmpty()) << "no payment before the last result voice";
        Frame();
    }
    EXPECT_EQ(action->resultVoicesPlayed, 3) << "a dealing human hears one result per box";
    const int32_t wonBefore = CScenarioState::GetNamedCounter(17);
    int waited = 0;
    for (; waited < 20 && action->transition.IsEmpty(); ++waited) Frame();
    EXPECT_EQ(waited, 10) << "ten frames' settle delay from the third result voice's frame on, then the payment";
    EXPECT_EQ(save.GetCounterFor(2, 4), 1000 - 326);
    EXPECT_EQ(save.ReadS32(kOichokabuWinningsAt), 7) << "a loss is no winnings";
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    select->m_menuKind = select->m_menuFlag = 0;
    ASSERT_TRUE(ReachRoundEndWindow(100));
    EXPECT_EQ(select->m_menuKind, 1) << "the pause menu opens again once the results have counted down";
    EXPECT_EQ(select->m_menuFlag, 1);
    ChooseRoundEnd(0);
    ASSERT_TRUE(RunToStep(3));
    EXPECT_EQ(action->dealerSeat, 1);
    EXPECT_EQ(action->leaving, 0);
    EXPECT_EQ(CScenarioState::GetNamedCounter(17), wonBefore);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 0);
}

// The showdown settles the dealt hands itself and the payment takes the human's part of it: a box that
// beats the dealer's total wins its stake, every other one (ties and totals of 10 included) pays it, and the
// dealer's result is what all the boxes lost less what they won.
TEST_F(OichokabuFlow, TheDealtHandsSettlementReachesTheSeatsResultsAndTheHumansPoints) {
    MountPack();
    struct Case {
        const char* name;
        uint32_t seed;  // the generator from the first deal on
        int32_t dealer;
        int32_t dealerValue;
        int32_t boxValues[4];  // the first card of each seat's box; 0 for the dealer
        int32_t results[4];    // each seat's round result
    };
    constexpr Case kCases[] = {
        {"the human's hand beats the dealer's: its stake", 5, 1, 3, {6, 0, 6, 8}, {120, -318, 106, 92}},
        {"the human's hand loses: its stake", 3, 1, 4, {6, 0, 2, 8}, {-120, 86, 116, -82}},
        {"a dealer's one-nine takes double from every box", 1, 1, 1, {5, 0, 8, 5}, {-240, 710, -218, -252}},
        {"the human deals and wins every box", 6, 0, 6, {0, 9, 1, 1}, {328, -93, -123, -112}},
        {"the human deals and loses every box", 5, 0, 3, {0, 6, 8, 7}, {-326, 106, 92, 128}},
        {"the human deals and the boxes split", 3, 0, 4, {0, 2, 8, 7}, {59, 116, -82, -93}},
    };
    for (const Case& c : kCases) {
        save.SetCounterFor(2, 5000, 4);
        save.WriteS32(kOichokabuWinningsAt, 1000);
        Start();
        ASSERT_TRUE(PlayDealtRound(c.seed, c.dealer, 120)) << c.name;
        ASSERT_EQ(DealerValue(), c.dealerValue) << c.name << ": the scripted deal";
        for (int32_t n = 0; n < 4; ++n) ASSERT_EQ(BoxValue(n), c.boxValues[n]) << c.name << ": seat " << n;
        EXPECT_EQ(action->Seat(0)->stake, c.dealer == 0 ? 0 : 120) << c.name;
        int32_t boxesTotal = 0;
        for (int32_t n = 0; n < 4; ++n)
            if (n != c.dealer) boxesTotal += c.results[n];
        EXPECT_EQ(c.results[c.dealer], -boxesTotal) << c.name << ": the dealer's result is the boxes' results turned round";
        PayRound(200);
        for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(action->storedResults[n], c.results[n]) << c.name << ": seat " << n;
        EXPECT_EQ(save.GetCounterFor(2, 4), 5000 + c.results[0]) << c.name << ": the points";
        EXPECT_EQ(save.ReadS32(kOichokabuWinningsAt), 1000 + (c.results[0] > 0 ? c.results[0] : 0))
            << c.name << ": the winnings";
        EXPECT_EQ(action->humanWon, c.results[0] > 0 ? 1 : 0) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

// How many nodes of this work item a chain holds.
int32_t Items(const OichokabuChain& chain, OichokabuWorkFn fn) {
    int32_t count = 0;
    for (const otl::delegate* n = chain.head; n != nullptr; n = n->m_next)
        if (static_cast<const OichokabuWork*>(n)->fn == fn) ++count;
    return count;
}

TEST_F(OichokabuFlow, PlayingAgainClearsTheRoundsLabelsFramesAndSeatsBeforeTheNextDeal) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(ReachRoundEndWindow());
    using A = CActionMini25Oichokabu;
    ASSERT_EQ(Items(action->pass22, &A::DrawTotals), 1);
    ASSERT_EQ(Items(action->pass22, &A::DrawStakeLabels), 1);
    ASSERT_FALSE(action->mainLayout->GetObj(0)->IsHidden()) << "the dealer's seat frame is up at the round's end";
    int32_t settledOwners = 0;
    for (int32_t n = 1; n < 4; ++n) settledOwners += action->Seat(n)->box >= 0 && action->Seat(n)->settled != 0;
    ASSERT_EQ(settledOwners, 3);

    ChooseRoundEnd(0);
    // The frame the round clear has run and the deal has not yet.
    for (int i = 0; i < 400 && !(action->currentStep == 3 && action->nextStep == kOichokabuNoStep); ++i) Frame();
    ASSERT_EQ(action->currentStep, 3);
    ASSERT_EQ(action->nextStep, kOichokabuNoStep);
    for (OichokabuWorkFn fn : {&A::DrawTotals, &A::DrawStakeLabels, &A::DrawCurrentDrawWindow, &A::DrawRoundEndWindow})
        EXPECT_EQ(Items(action->pass22, fn), 0);
    for (int32_t n : {0, 2, 4, 6}) EXPECT_TRUE(action->mainLayout->GetObj(n)->IsHidden()) << "seat frame " << n;
    for (int32_t n = 0; n < 4; ++n) {
        const COichokabuPlayerBase* seat = action->Seat(n);
        EXPECT_EQ(seat->box, -1) << n;
        EXPECT_EQ(seat->stake, 0) << n;
        EXPECT_EQ(seat->settled, 0) << n;
        EXPECT_EQ(seat->done, 0) << n;
    }
    Frame();
    EXPECT_EQ(Items(action->pass22, &A::DrawTotals), 1) << "the new deal's labels replace the old ones";
    EXPECT_EQ(Items(action->pass22, &A::DrawStakeLabels), 1);
}

TEST_F(OichokabuFlow, TheMousePicksTheRoundEndEntryUnderItAndAClickDecides) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(ReachRoundEndWindow());
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case {
        int32_t x, y;
        int32_t cursor;
    };
    // The entries: 356 x 42 from (462, 317), one under the other.
    for (const Case& c : {Case{470, 370, 1}, Case{800, 320, 0}, Case{470, 410, 0}, Case{817, 380, 1}}) {
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        Frame();
        EXPECT_EQ(action->roundEndCursor, c.cursor) << c.x << "," << c.y;
    }
    mouse.m_cursorX = 200;  // off the entries a click decides nothing
    mouse.m_clicks[0] = 1;
    Frame();
    EXPECT_EQ(action->roundEndDeciding, 0);
    mouse.m_cursorX = 470;
    mouse.m_cursorY = 370;
    Frame();
    EXPECT_EQ(action->roundEndDeciding, 1);
    mouse.m_clicks[0] = 0;
    for (int i = 0; i < 80 && action->roundEndCursor != 2; ++i) Frame();
    EXPECT_EQ(action->leaving, 1) << "the quit entry was clicked";
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(OichokabuFlow, TheVisitsGainDecidesTheActiveStoryGoal) {
    MountPack();
    struct Case {
        const char* name;
        int32_t goalFlag;  // 0 none
        int32_t gain;
        int32_t met, missed;
        int32_t frames = 1;  // frames the visit ran before it was destroyed
    };
    constexpr Case kCases[] = {
        {"300 with goal 300", 1383, 300, 1, 0},  {"299 with goal 300", 1383, 299, 0, 1},
        {"no gain with goal 300", 1383, 0, 0, 1}, {"a loss with goal 300", 1383, -200, 0, 1},
        {"600 with goal 600", 1384, 600, 1, 0},  {"599 with goal 600", 1384, 599, 0, 1},
        {"no goal", 0, 5000, 0, 0},
        // Destroyed before its set-up ran: the 1000 points held are no gain of a visit never played.
        {"never played with goal 300", 1383, 0, 0, 0, 0}, {"never played with goal 600", 1384, 600, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        if (c.goalFlag != 0) CScenarioState::SetNamedFlag(c.goalFlag, 1);
        save.SetCounterFor(2, 1000, 4);
        Start();
        for (int32_t i = 0; i < c.frames; ++i) Frame();
        save.SetCounterFor(2, 1000 + c.gain, 4);
        manager.DestroyAll();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.met) << c.name;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.missed) << c.name;
    }
}

TEST_F(OichokabuFlow, TheTableLabelsShowTheTotalsThatShowAndEachOwnersStakeOrResult) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    OichokabuTable& table = action->table;
    COichokabuPlayerBase* human = action->Seat(0);
    COichokabuPlayerBase* cpu = action->Seat(2);
    table.ClearOwners();
    table.SetOwner(0, human);
    table.SetOwner(1, cpu);
    mngHanafuda::CCard* hidden[2] = {action->cards.DrawNext(), action->cards.DrawNext()};
    ASSERT_NE(hidden[1], nullptr);
    for (int32_t box = 0; box < 2; ++box) {
        hidden[box]->faceDown = 1;
        ASSERT_TRUE(table.PutBoxCard(box, 1, hidden[box]));
    }
    human->handFinished = 0;
    cpu->handFinished = 1;
    human->stake = 1500;
    cpu->settled = 1;
    cpu->roundResult = -70;
    const int32_t dealerValue = OichokabuCardValue(table.DealerCard(0));
    const int32_t humanTotal = OichokabuCardValue(table.BoxCard(0, 0)) + OichokabuCardValue(hidden[0]);
    const int32_t cpuTotal = OichokabuCardValue(table.BoxCard(1, 0));

    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    const uint32_t plain = font.m_colour;
    auto texts = [&](int32_t from) {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (int32_t n = from; n < font.m_prints; ++n) out.push_back({font.m_recent[n % 8].text, font.m_recent[n % 8].colour});
        return out;
    };
    int32_t before = font.m_prints;
    table.DrawTotals();
    auto totals = texts(before);
    ASSERT_EQ(totals.size(), 3u) << "the dealer's and the two owned boxes' totals";
    EXPECT_EQ(totals[0].first, std::to_string(dealerValue % 10));
    EXPECT_EQ(totals[1].first, std::to_string(humanTotal % 10)) << "the human counts its face-down card";
    EXPECT_EQ(totals[1].second, GetUiColor(2)) << "grey until the hand is finished";
    EXPECT_EQ(totals[2].first, std::to_string(cpuTotal % 10)) << "a CPU box shows its face-up cards only";
    EXPECT_EQ(totals[2].second, plain);
    EXPECT_EQ(font.m_colour, plain);

    struct Case {
        int32_t language;
        const char* stake;
    };
    const int32_t savedLanguage = g_LanguageIndex;
    for (const Case& c : {Case{3, "賭け点 1,500点"}, Case{0, "賭け点 1500点"}}) {
        g_LanguageIndex = c.language;
        before = font.m_prints;
        table.DrawStakeLabels();
        auto labels = texts(before);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].first, c.stake);
        EXPECT_EQ(labels[1].first, "結果 -70点") << "a settled owner shows its result";
    }
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, EveryCardAtRestThatShowsGetsItsNumeralAndTheHumanSeesItsOwnFaceDownCards) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    InitSceneCameras();  // the identity: table x and y are the reference screen's -1..1
    OichokabuTable& table = action->table;
    table.ClearOwners();
    table.SetOwner(0, action->Seat(0));
    table.SetOwner(1, action->Seat(2));
    mngHanafuda::CCard* hidden[2] = {action->cards.DrawNext(), action->cards.DrawNext()};
    ASSERT_NE(hidden[1], nullptr);
    for (int32_t box = 0; box < 2; ++box) {
        hidden[box]->SetOwner(0);
        hidden[box]->faceDown = 1;
        hidden[box]->FinishMotion();
        ASSERT_TRUE(table.PutBoxCard(box, 1, hidden[box]));
    }
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const Brix::settings_record savedWindow = settings.applied;
    struct Window {
        int32_t width, height;
        float sx, sy;
    };
    // A smaller window shrinks the positions with it, but never below 800 x 600.
    constexpr Window kWindows[] = {{1280, 720, 1.0f, 1.0f}, {1024, 600, 0.8f, 600.0f / 720.0f}, {640, 480, 1.0f, 1.0f}};
    std::vector<std::string> expected;
    std::vector<std::pair<int32_t, int32_t>> where;
    for (const Window& w : kWindows) {
        settings.applied[Brix::kWindowWidth] = w.width;
        settings.applied[Brix::kWindowHeight] = w.height;
        const float ox = settings.scale_ui_width(50.0f, false), oy = settings.scale_ui_height(85.0f, false);
        const float fx = settings.scale_ui_width(55.0f, false), fy = settings.scale_ui_height(90.0f, false);
        expected.clear();
        where.clear();
        std::vector<std::pair<float, float>> frameAt;
        auto expect = [&](const mngHanafuda::CCard* c) {
            expected.push_back(OichokabuCardNumeral(OichokabuCardValue(c)));
            const float px = (c->position[0] + 1.0f) * 0.5f * 1280.0f * w.sx;
            const float py = (1.0f - c->position[1]) * 0.5f * 720.0f * w.sy;
            where.push_back({int32_t(px - ox), int32_t(py - oy)});
            frameAt.push_back({px - fx, py - fy});
        };
        expect(table.BoxCard(0, 0));
        expect(hidden[0]);
        for (int32_t box = 1; box < 4; ++box) expect(table.BoxCard(box, 0));
        expect(table.DealerCard(0));
        batch.clear();
        font.m_prints = 0;
        action->DrawCardNumerals();
        ASSERT_EQ(font.m_prints, int32_t(expected.size())) << "the CPU's face-down card shows no numeral";
        for (size_t i = 0; i < expected.size() && i < 8; ++i) {
            EXPECT_EQ(std::string(font.m_recent[i].text), expected[i]) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].x, where[i].first) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].y, where[i].second) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].colour, GetUiColor(3)) << i;
            EXPECT_EQ(font.m_recent[i].mode, 1) << "a numeral prints in draw mode 1, " << i;
        }
        // Each numeral sits on a 32 x 32 frame picture.
        int32_t frames = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
            if (std::abs(q.width() - 32.0f) > 0.01f || std::abs(q.height() - 32.0f) > 0.01f) continue;
            for (const auto& f : frameAt)
                if (std::abs(q.left() - f.first) <= 1.0f && std::abs(q.top() - f.second) <= 1.0f) {
                    ++frames;
                    break;
                }
        }
        EXPECT_EQ(frames, int32_t(expected.size())) << w.width;
    }
    settings.applied = savedWindow;
    hidden[0]->moveState = 2;
    const int32_t before = font.m_prints;
    action->DrawCardNumerals();
    EXPECT_EQ(font.m_prints - before, int32_t(expected.size()) - 1) << "a moving card shows none";
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, ASeatRefusesABoxWhenAllFourAreTaken) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(3));
    COichokabuPlayerBase* human = action->Seat(0);
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) action->table.SetOwner(box, action->Seat(1));
    EXPECT_FALSE(human->ChooseBox(2));
    EXPECT_EQ(action->table.Owner(2), action->Seat(1));
    action->table.ClearOwner(1);
    EXPECT_TRUE(human->ChooseBox(2)) << "a taken box is replaced by the free one";
    EXPECT_EQ(human->box, 1);
    EXPECT_EQ(action->table.Owner(1), human);
}

TEST_F(OichokabuFlow, AnAmbienceThatNeverStartsHoldsTheTableBackOnlyForItsWait) {
    MountPack();
    // A stream port exists but nothing plays on it.
    const int32_t savedPorts = snd_stream::State().aixCount;
    snd_stream::State().aixCount = 1;
    Start();
    int frames = 0;
    while (action->currentStep == 0 && frames < 2000) {
        Frame();
        ++frames;
    }
    snd_stream::State().aixCount = savedPorts;
    EXPECT_EQ(action->currentStep, 2);
    EXPECT_GE(frames, kOichokabuAmbienceWaitFrames);
    EXPECT_LT(frames, kOichokabuAmbienceWaitFrames + 10);
    EXPECT_EQ(action->failed, 0);
}

TEST_F(OichokabuFlow, APackThatCannotLoadEndsTheVisitThroughTheMissionInsteadOfWaiting) {
    Start();  // no pack mounted
    for (int i = 0; i < 20 && action->failed == 0; ++i) Frame();
    ASSERT_EQ(action->failed, 1);
    EXPECT_EQ(action->nextStep, 17);
    EXPECT_NE(g_ScreenFade.mode, 0) << "the screen fades out";
    int frames = 0;
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_GE(frames, kOichokabuLeaveFrames - 2);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17) << "the machine parks until the action goes";
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ALayoutThatCannotBeReadEndsTheVisitToo) {
    MountPack();
    zelk_test::CseProjects::Pump();
    Start();
    Frame();
    // A layout of a name the projects do not hold.
    delete action->mainLayout;
    action->mainLayout = new CCSEObjAll("pjs_mg_kabu99", 0);
    for (int i = 0; i < 20 && action->failed == 0; ++i) Frame();
    EXPECT_EQ(action->failed, 1);
    EXPECT_EQ(action->nextStep, 17);
}

class OichokabuFlowDraw : public OichokabuFlow {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0);
        world = std::make_unique<parts_test::PartsWorld>();
        world->AddMesh(mngHanafuda::kShadowMeshId, parts_test::PartsTestMesh::WithMaterials({0x1}));
        world->AddMesh(mngHanafuda::kFirstFaceMeshId, parts_test::PartsTestMesh::WithMaterials({0x1}));  // card 0 only
        OichokabuFlow::SetUp();
        SetStagePartsDrawTrace(&OichokabuFlowDraw::Record, this);
    }
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        OichokabuFlow::TearDown();
        world.reset();
        SceneCameras.currentPass = 0;
        vqd::gs_destroy_matrix_stacks();
    }
    static void Record(void* user, const char* event, int32_t) {
        if (std::string(event) == "world") ++static_cast<OichokabuFlowDraw*>(user)->draws;
    }
    int DrawPass(int32_t pass) {
        draws = 0;
        SceneCameras.currentPass = pass;
        action->Draw();
        return draws;
    }
    std::unique_ptr<parts_test::PartsWorld> world;
    int draws = 0;
};

TEST_F(OichokabuFlowDraw, TheCardsAreDrawnOnceTheSceneHasLoadedTheirShadowsUnderTheTableAndTheirFacesOnIt) {
    MountPack();
    Start();
    for (int32_t pass : {0, 10, 22}) EXPECT_EQ(DrawPass(pass), 0) << pass;
    ASSERT_TRUE(RunToStep(4));
    EXPECT_EQ(DrawPass(0), 5) << "the shadows of the four boxes' cards and the dealer's";
    EXPECT_EQ(DrawPass(10), 1) << "only card 0 has a face model";
    EXPECT_EQ(DrawPass(22), 0);
}

// The visit against a started sound core and stream system: the table's cue sheets are listed in the sheet
// table and their loads queued, so every hold and every release can be counted; the den's ambience is a
// stream file on disc; a camera manager takes the table's camera.
class OichokabuVisitSound : public zelk_test::StreamTest {
protected:
    static constexpr uint32_t kGameSheet = 651;
    static constexpr uint32_t kProtagonistSheets[4] = {1243, 1364, 1365, 1366};
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/amb_toba.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        InstallTable({{kGameSheet, "kabu_table"},
                      {kProtagonistSheets[0], "kabu_voice0"},
                      {kProtagonistSheets[1], "kabu_voice1"},
                      {kProtagonistSheets[2], "kabu_voice2"},
                      {kProtagonistSheets[3], "kabu_voice3"}});
        snd_cue::SetDeferredLoading(1);
        StartActions();
        savedRandom = g_pMtRandom;
        g_pSaveData = &save;
        g_pMtRandom = &random;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        save.SetCounterFor(2, 5000, 4);
        dir_.write("data/minigame/oichokabu/oichokabu.par", zelk_test::write_par({}));
        projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {kOichokabuMainLayout, zelk_test::simple_csb(16)}, {kOichokabuResultLayout, zelk_test::simple_csb(14)}});
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        ASSERT_NE(g_pActionCameraManager, nullptr);
    }
    void TearDown() override {
        manager_->DestroyAll();
        projects.reset();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        ProtagonistStandIn = 0;
        snd_cue::ResetDeferredQueue();
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        StreamTest::TearDown();
    }
    void Start() {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void Frame(uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        StreamFrames(1);
    }
    // The loads of a sheet still held (every load counts, every release gives one back).
    static uint32_t Holds(uint32_t sheet) {
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == sheet) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }
    // The visit ends the way the mission ends it: its action is destroyed.
    void EndVisit() {
        action->DestroyNow();
        action = nullptr;
    }

    CSaveData save;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    FinishRecorder mission;
    std::unique_ptr<zelk_test::CseProjects> projects;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini25Oichokabu* action = nullptr;
};

TEST_F(OichokabuVisitSound, TheVisitHoldsTheTableSheetAndTheProtagonistsOwnAndGivesBackExactlyThose) {
    for (int32_t protagonist = 0; protagonist < 4; ++protagonist) {
        ProtagonistStandIn = protagonist;
        // Someone else holds the table's sheet too: the visit gives back only its own hold.
        ASSERT_EQ(snd_cue::LoadSheet(kGameSheet, nullptr, 1, 0), 1);
        Start();
        Frame();
        EXPECT_EQ(Holds(kGameSheet), 2u) << protagonist;
        for (int32_t other = 0; other < 4; ++other)
            EXPECT_EQ(Holds(kProtagonistSheets[other]), other == protagonist ? 1u : 0u)
                << "protagonist " << protagonist << ", sheet of " << other;
        EndVisit();
        EXPECT_EQ(Holds(kGameSheet), 1u) << protagonist;
        for (uint32_t sheet : kProtagonistSheets) EXPECT_EQ(Holds(sheet), 0u) << protagonist << " " << sheet;
        snd_cue::ReleaseSheet(kGameSheet, 0, 1);
        ASSERT_EQ(Holds(kGameSheet), 0u);
    }
}

TEST_F(OichokabuVisitSound, EverySeatHoldsItsVoiceSheetForTheVisitAndTwoOpponentsShareOne) {
    struct Case {
        int32_t flag;  // 0, 591 or 592: the opponents' level
        std::vector<std::pair<uint32_t, uint32_t>> holds;  // sheet, holds while the visit runs
    };
    const Case kCases[] = {
        {0, {{151, 1}, {658, 1}, {657, 1}, {652, 1}}},
        {591, {{151, 1}, {654, 1}, {653, 1}, {660, 1}}},
        {592, {{151, 1}, {655, 1}, {652, 1}, {656, 1}}},
    };
    ProtagonistStandIn = 0;
    // The seats' sheets can be loaded too.
    InstallTable({{151, "hero"}, {kGameSheet, "kabu_table"}, {652, "s652"}, {653, "s653"}, {654, "s654"},
                  {655, "s655"}, {656, "s656"}, {657, "s657"}, {658, "s658"}, {660, "s660"},
                  {kProtagonistSheets[0], "kabu_voice0"}});
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        Frame();
        for (const auto& [sheet, holds] : c.holds) EXPECT_EQ(Holds(sheet), holds) << c.flag << " sheet " << sheet;
        EndVisit();
        for (const auto& [sheet, holds] : c.holds) EXPECT_EQ(Holds(sheet), 0u) << c.flag << " sheet " << sheet;
    }
    CScenarioState::SetNamedFlag(591, 0);
    CScenarioState::SetNamedFlag(592, 0);
}

TEST_F(OichokabuVisitSound, TheEndOfTheVisitFadesOutTheAmbienceClosesTheRulePicturesAndGivesUpTheCamera) {
    Start();
    Frame();
    const uint32_t ambience = uint32_t(action->ambience);
    for (int i = 0; i < 30 && !snd_stream::IsPlaying(ambience); ++i) Frame();
    ASSERT_TRUE(snd_stream::IsPlaying(ambience)) << "the den's ambience plays";
    ASSERT_GE(action->cameraId, 0);
    const int32_t camera = action->cameraId;
    ASSERT_NE(g_pActionCameraManager->FindCamera(camera), nullptr);
    Frame(1u << 3);
    ASSERT_NE(GetActionById(kTurnPageActionId), nullptr) << "the rule pictures are open";
    ASSERT_EQ(action->failed, 0);
    const uint32_t removalsBefore = g_pActionCameraManager->GetPendingRemovals();

    EndVisit();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "the open viewer goes with the visit";
    EXPECT_EQ(g_pActionCameraManager->GetPendingRemovals(), removalsBefore + 1);
    EXPECT_EQ(g_pActionCameraManager->GetPendingRemoval(removalsBefore).id, camera) << "the table's camera is removed";
    EXPECT_TRUE(snd_stream::IsStopping(ambience)) << "the ambience fades out";
    StreamFrames(kOichokabuFadeFrames - 30);
    EXPECT_TRUE(snd_stream::IsActive(ambience)) << "still fading";
    StreamFrames(60);
    EXPECT_FALSE(snd_stream::IsActive(ambience)) << "gone once the fade is over";
}

// A round against a started sound core: the common sheet (cue sheet 1) and the first protagonist's voice
// sheet are loaded, so the cues the round end plays reach voices and can be read back.
class OichokabuRoundEndCues : public zelk_test::StreamTest {
protected:
    static constexpr uint32_t kCommonSheet = 1;
    static constexpr uint32_t kVoiceSheet = 151;
    static constexpr uint32_t kBessikSheet = 658;
    static constexpr uint32_t kHandSheet = 1243;  // the first protagonist's hand lines
    bool withSeatSheets = false;  // set by fixtures that hear the seats' own voices
    void SetUp() override {
        StreamTest::SetUp();
        WriteSheet("kabu_common", zelk_test::numbered_cues(0x30, 0, 600000));
        WriteSheet("kabu_hodan", zelk_test::numbered_cues(withSeatSheets ? 0x20 : 8, 0, 600000));
        std::vector<zelk_test::SoundDefSheet> sheets{{kCommonSheet, "kabu_common"}, {kVoiceSheet, "kabu_hodan"}};
        std::vector<uint32_t> loaded{kCommonSheet, kVoiceSheet};
        if (withSeatSheets) {
            // The table's own cues, the first opponent's voice and the protagonist's hand lines.
            WriteSheet("kabu_table", zelk_test::numbered_cues(0x20, 0, 600000));
            WriteSheet("kabu_bessik", zelk_test::numbered_cues(8, 0, 600000));
            WriteSheet("kabu_hands", zelk_test::numbered_cues(0x20, 0, 600000));
            sheets.push_back({kOichokabuGameSheet, "kabu_table"});
            sheets.push_back({kBessikSheet, "kabu_bessik"});
            sheets.push_back({kHandSheet, "kabu_hands"});
            loaded.insert(loaded.end(), {uint32_t(kOichokabuGameSheet), kBessikSheet, kHandSheet});
        }
        InstallTable(sheets);
        StartActions();
        for (uint32_t sheet : loaded) {
            ASSERT_EQ(snd_cue::LoadSheet(sheet, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(sheet));
        }
        savedRandom = g_pMtRandom;
        g_pSaveData = &save;
        g_pMtRandom = &random;
        CurrentMissionStandIn = &mission;
        ProtagonistStandIn = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        save.SetCounterFor(2, 5000, 4);
        dir_.write("data/minigame/oichokabu/oichokabu.par", zelk_test::write_par({}));
        projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {kOichokabuMainLayout, withSeatSheets ? MainLayoutSpec() : zelk_test::simple_csb(16)},
            {kOichokabuResultLayout, zelk_test::simple_csb(14)}});
    }
    void TearDown() override {
        manager_->DestroyAll();
        projects.reset();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        StreamTest::TearDown();
    }
    // One frame; the human decides where it must.
    void Frame() {
        pads[0].held = pads[0].pressed = HumanDecision(*action, ++humanFrames);
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        Step();
        // Every sound started this frame, by its handle.
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            if (seen.insert(v->m_handle).second) started.push_back(v->m_cueId);
    }
    std::vector<uint32_t> StartedSince(size_t from) const {
        return std::vector<uint32_t>(started.begin() + std::ptrdiff_t(from), started.end());
    }

    CSaveData save;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    FinishRecorder mission;
    std::unique_ptr<zelk_test::CseProjects> projects;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini25Oichokabu* action = nullptr;
    std::set<uint32_t> seen;
    std::vector<uint32_t> started;
    uint32_t humanFrames = 0;
};

TEST_F(OichokabuRoundEndCues, ThePaymentPlaysTheHumansVoiceByResultAndDrawThenTheResultCueAndTheWindowItsOwn) {
    struct Case {
        const char* name;
        uint32_t seed;  // the generator from the first deal on: the hands the dealing human plays
        int32_t result;
        uint32_t stateBefore;  // the shared generator before the payment draws: even gives an odd draw
        uint32_t voice;
    };
    constexpr Case kCases[] = {
        {"won, odd draw", 6, 328, 0, 2},   {"won, even draw", 6, 328, 1, 3},
        {"lost, odd draw", 5, -326, 2, 6},  {"lost, even draw", 5, -326, 7, 5},
        {"won on balance, even draw", 3, 59, 3, 3}, {"lost on balance, odd draw", 11, -145, 4, 6},
    };
    for (const Case& c : kCases) {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
        for (int i = 0; i < 2000 && !(action->currentStep == 1 && action->nextStep != kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 1) << c.name;
        random.Seed(c.seed);
        action->dealerSeat = 0;
        for (int i = 0; i < 3000 && !(action->currentStep == 16 && action->nextStep == kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 16) << c.name;
        for (int i = 0; i < 200 && action->settleDelay == 0 && action->resultVoicesPlayed < kOichokabuResultVoices; ++i)
            Frame();
        // The frames of the settle delay, up to the frame before the payment.
        while (action->settleDelay > 0) Frame();
        ASSERT_TRUE(action->transition.IsEmpty()) << c.name;
        ASSERT_EQ(action->Seat(0)->roundResult, c.result) << c.name << ": the dealt hands' settlement";
        g_Random15State = c.stateBefore;
        const size_t before = started.size();
        Frame();
        ASSERT_FALSE(action->transition.IsEmpty()) << c.name << ": the payment ran";
        EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kVoiceSheet << 16) | c.voice, 0x10027u})) << c.name;
        const size_t paid = started.size();
        for (int i = 0; i < 100 && !action->transition.Contains(&CActionMini25Oichokabu::UpdateRoundEndWindow); ++i)
            Frame();
        EXPECT_EQ(StartedSince(paid), (std::vector<uint32_t>{0x10028u})) << c.name << ": the window opens with its cue";
        EXPECT_EQ(action->resultSound, -1) << c.name << ": the result cue is stopped";
        action->DestroyNow();
        action = nullptr;
        // The stand-in voices never run out: the next case starts with the whole pool.
        snd_cue::StopAll(1, 1);
    }
}

}  // namespace

namespace {

constexpr uint32_t kLeft = kPadMenuLeft;
constexpr uint32_t kRight = kPadMenuRight;

TEST_F(OichokabuFlow, AHeldDirectionStopsAtTheLastFreeBoxAndOnlyAFreshPressWrapsRound) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 2;  // seat 3 chooses first, then the human
    ASSERT_TRUE(RunToStep(5));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    const int32_t taken = action->Seat(3)->box;
    ASSERT_GE(taken, 0);
    std::vector<int32_t> free;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        if (b != taken) free.push_back(b);
    Frame();
    EXPECT_NE(int32_t(human->cursor), taken) << "the cursor starts on a free box";
    // To the second free box from the left with a fresh press of right from the leftmost.
    while (int32_t(human->cursor) != free.front()) Tap(kLeft);
    Tap(kRight);
    ASSERT_EQ(int32_t(human->cursor), free[1]);
    // Left held for 60 frames: one step to the leftmost free box, and there it stays.
    FrameHeld(kLeft, kLeft);
    for (int i = 0; i < 60; ++i) FrameHeld(kLeft, 0);
    EXPECT_EQ(int32_t(human->cursor), free.front()) << "a held left does not wrap";
    Frame();
    Tap(kLeft);
    EXPECT_EQ(int32_t(human->cursor), free.back()) << "released and pressed again, it wraps to the rightmost free box";
    // The mirror: right held from the box before the rightmost stops there, a fresh press wraps to the leftmost.
    Tap(kLeft);
    ASSERT_EQ(int32_t(human->cursor), free[free.size() - 2]);
    FrameHeld(kRight, kRight);
    for (int i = 0; i < 60; ++i) FrameHeld(kRight, 0);
    EXPECT_EQ(int32_t(human->cursor), free.back());
    Frame();
    Tap(kRight);
    EXPECT_EQ(int32_t(human->cursor), free.front());
    EXPECT_NE(int32_t(human->cursor), taken);
    Frame(Decide());
    EXPECT_EQ(human->box, free.front()) << "decide takes the box under the cursor";
    EXPECT_EQ(action->table.Owner(free.front()), human);
}

class OichokabuHumanDraw : public OichokabuFlow {
protected:
    // The human stakes first (seat 3 deals) on box 0; returns at the entry of that box's draw.
    void ReachHumansDraw() {
        MountPack();
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(4);
        action->dealerSeat = 3;
        ASSERT_TRUE(RunToStep(4));
        Frame(Decide());
        ASSERT_EQ(action->Seat(0)->box, 0);
        ConfirmStake(50);
        ASSERT_TRUE(RunToStep(8));
        ASSERT_EQ(action->currentPlayer, action->Seat(0));
        human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
        ASSERT_NE(human, nullptr);
    }
    COichokabuPlayerHodan* human = nullptr;
};

TEST_F(OichokabuHumanDraw, TheHumansSecondAndThirdCardsComeFaceDownAndTheThirdTurnsUpOnceItLands) {
    ReachHumansDraw();
    const int32_t first = OichokabuCardValue(action->table.BoxCard(0, 0));
    // A second card that makes no special hand with the first.
    ASSERT_TRUE(StackNextCard(first == 5 ? 6 : 5));
    for (int i = 0; i < 200 && human->drawWindowShown == 0; ++i) Frame();
    ASSERT_EQ(human->drawWindowShown, 1) << "two ordinary cards: the draw window asks";
    mngHanafuda::CCard* second = action->table.BoxCard(0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->faceDown, 1) << "the second card lies face-down";
    Tap(kPadMenuDown);
    EXPECT_EQ(human->drawCursor, 1u) << "down picks another card";
    Frame(Decide());
    mngHanafuda::CCard* third = nullptr;
    for (int i = 0; i < 200 && third == nullptr; ++i) {
        Frame();
        third = action->table.BoxCard(0, 2);
    }
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->faceDown, 1) << "the third card is dealt face-down";
    EXPECT_EQ(human->thirdFaceDown, 1);
    EXPECT_EQ(human->lookCard, third);
    for (int i = 0; i < 400 && action->transition.Contains(&CActionMini25Oichokabu::BoxDraw); ++i) Frame();
    EXPECT_EQ(human->handFinished, 1);
    EXPECT_EQ(human->lookCard, nullptr);
    for (int i = 0; i < 200 && !action->cards.AreAllIdle(); ++i) Frame();
    EXPECT_EQ(third->faceDown, 0) << "it was turned face-up after it landed";
    EXPECT_EQ(human->total, uint32_t(first + OichokabuCardValue(second) + OichokabuCardValue(third)));
    EXPECT_EQ(action->table.GetBoxTotal(0), int32_t(human->total)) << "the box total shows all three cards";
}

TEST_F(OichokabuHumanDraw, AOneFourAfterTwoCardsSkipsTheDrawWindow) {
    ReachHumansDraw();
    const int32_t first = OichokabuCardValue(action->table.BoxCard(0, 0));
    if (first != 1 && first != 4) {
        // The box's first card made a 1 for the hand's sake: swap in a 1 from the deck.
        ShowBoxes({1, OichokabuCardValue(action->table.BoxCard(1, 0)), OichokabuCardValue(action->table.BoxCard(2, 0)),
                   OichokabuCardValue(action->table.BoxCard(3, 0))});
    }
    const int32_t a = OichokabuCardValue(action->table.BoxCard(0, 0));
    ASSERT_TRUE(StackNextCard(a == 1 ? 4 : 1));
    for (int i = 0; i < 400 && action->transition.Contains(&CActionMini25Oichokabu::BoxDraw); ++i) {
        Frame();
        ASSERT_EQ(human->drawWindowShown, 0) << "the window never asks";
    }
    EXPECT_EQ(human->handFinished, 1);
    EXPECT_EQ(human->handKind, uint32_t(kOichokabuPlayerOneFour));
    EXPECT_EQ(action->table.BoxCard(0, 2), nullptr) << "no third card";
}

TEST_F(OichokabuFlow, TheFreeBoxDrawsAThirdCardOnlyOnATwoCardTotalOf0To4) {
    MountPack();
    struct Case {
        int32_t twoCardTotal;  // modulo 10
        bool draws;
    };
    constexpr Case kCases[] = {{0, true}, {4, true}, {5, false}, {9, false}};
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(9);
        action->dealerSeat = 0;  // the three CPU seats leave one box to the human dealer
        int32_t freeBox = -1;
        for (int32_t step = 8; step < 12 && freeBox < 0; ++step) {
            ASSERT_TRUE(RunToStep(step)) << c.twoCardTotal;
            if (action->transition.Contains(&CActionMini25Oichokabu::FreeBoxPlay)) freeBox = step - 8;
        }
        ASSERT_GE(freeBox, 0);
        const int32_t first = OichokabuCardValue(action->table.BoxCard(freeBox, 0));
        int32_t second = (c.twoCardTotal - first + 20) % 10;
        if (second == 0) second = 10;
        ASSERT_TRUE(StackNextCard(second)) << c.twoCardTotal;
        for (int i = 0; i < 300 && action->transition.Contains(&CActionMini25Oichokabu::FreeBoxPlay); ++i) Frame();
        EXPECT_EQ(OichokabuCardValue(action->table.BoxCard(freeBox, 1)), second);
        EXPECT_EQ(action->table.BoxCard(freeBox, 2) != nullptr, c.draws) << "two-card total " << c.twoCardTotal;
        EXPECT_EQ(action->table.Owner(freeBox), action->Dealer()) << "the dealer plays the free box";
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, ACpuSeatsBoxAndStakeFollowItsLevelAndTheCardsShowing) {
    MountPack();
    struct Case {
        const char* name;
        int32_t flag;  // 0 level 1, 591 level 2, 592 level 3
        int32_t shown[4];
        std::set<int32_t> boxes;  // where the seat may sit
        int32_t stakeLow, stakeHigh;  // inclusive; 500 is also allowed when `orFiveHundred`
        bool orFiveHundred;
    };
    const Case kCases[] = {
        {"level 1, only 1s and 4s: any box, 100-199", 0, {1, 4, 4, 1}, {0, 1, 2, 3}, 100, 199, false},
        {"level 1 avoids 1s and 4s, 80-129 (or a 10 on a one-in-ten roll, 0-99)", 0, {1, 6, 4, 7}, {1, 3}, 80, 129, false},
        {"level 2, only 10s: any box, 0-249", 591, {10, 10, 10, 10}, {0, 1, 2, 3}, 0, 249, false},
        {"level 2 takes a 4: 300-450 or 500", 591, {2, 4, 3, 4}, {1, 3}, 300, 450, true},
        {"level 3 avoids 10s: 600-799", 592, {10, 2, 10, 3}, {1, 3}, 600, 799, false},
        {"level 3, only 10s: any box, 0-399", 592, {10, 10, 10, 10}, {0, 1, 2, 3}, 0, 399, false},
    };
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        std::set<int32_t> seenBoxes;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Start();
            ASSERT_TRUE(RunToStep(1));
            action->dealerSeat = 0;  // seat 1 chooses first, on four free boxes
            ASSERT_TRUE(RunToStep(4));
            ShowBoxes(c.shown);
            random.Seed(seed);
            COichokabuPlayerBase* cpu = action->currentPlayer;
            ASSERT_EQ(cpu, action->Seat(1));
            int frames = 0;
            for (; frames < 200 && cpu->done == 0; ++frames) Frame();
            EXPECT_GE(frames, 60) << c.name << ": the seat shows its choice for 60 frames";
            ASSERT_GE(cpu->box, 0) << c.name;
            const int32_t shownThere = c.shown[cpu->box];
            const bool tenRoll = c.flag == 0 && shownThere == 10;
            if (!tenRoll) {
                EXPECT_TRUE(c.boxes.count(cpu->box) == 1) << c.name << " seed " << seed << ": box " << cpu->box;
                const bool inRange = cpu->stake >= c.stakeLow && cpu->stake <= c.stakeHigh;
                EXPECT_TRUE(inRange || (c.orFiveHundred && cpu->stake == 500))
                    << c.name << " seed " << seed << ": stake " << cpu->stake;
            }
            seenBoxes.insert(cpu->box);
            manager.DestroyAll();
            action = nullptr;
        }
        if (c.boxes.size() == 4) EXPECT_GT(seenBoxes.size(), 1u) << c.name << ": the box is random";
    }
}

TEST_F(OichokabuFlow, ALevelOneOrTwoSeatThatRefusedOnceStandsWhileLevelThreeRollsAgain) {
    MountPack();
    struct Case {
        int32_t flag;
        bool latches;
    };
    for (const Case& c : {Case{0, true}, Case{591, true}, Case{592, false}}) {
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(3));
        COichokabuPlayerBase* cpu = action->Seat(1);
        cpu->StartTurn(0);
        // A total of 6 with unequal cards: a roll of 50 (level 1) or 25 (levels 2 and 3).
        cpu->firstValue = 2;
        cpu->secondValue = 4;
        cpu->total = 6;
        random.Seed(3);
        int refusedAt = -1;
        int drawsAfter = 0;
        for (int i = 0; i < 60; ++i) {
            const bool wants = cpu->WantsThirdCard();
            if (!wants && refusedAt < 0) refusedAt = i;
            else if (wants && refusedAt >= 0) ++drawsAfter;
        }
        ASSERT_GE(refusedAt, 0) << c.flag;
        if (c.latches) EXPECT_EQ(drawsAfter, 0) << c.flag << ": the seat stands for the rest of the turn";
        else EXPECT_GT(drawsAfter, 0) << "level 3 has no latch";
        cpu->StartTurn(0);
        cpu->total = 2;
        EXPECT_TRUE(cpu->WantsThirdCard()) << c.flag << ": a new turn clears the latch; 2 always draws";
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, ALevelThreeSeatStandsOnAPairOfFoursOrNinesAndDrawsOnAnyOtherPair) {
    MountPack();
    CScenarioState::SetNamedFlag(592, 1);
    Start();
    ASSERT_TRUE(RunToStep(3));
    COichokabuPlayerBase* cpu = action->Seat(2);
    for (int32_t pair = 1; pair <= 10; ++pair) {
        cpu->StartTurn(0);
        cpu->firstValue = cpu->secondValue = pair;
        cpu->total = uint32_t(2 * pair);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            random.Seed(seed);
            EXPECT_EQ(cpu->WantsThirdCard(), pair != 4 && pair != 9) << "pair of " << pair;
        }
    }
}

TEST_F(OichokabuFlow, ADealingHumanHearsOneVoicePerSettledBoxSixtyFramesAfterItsSettlement) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(14));
    std::vector<int> settledAt, voicedAt;
    int32_t settledBefore = 0;
    int32_t voicesBefore = action->resultVoicesPlayed;
    for (int frame = 0; frame < 1500 && action->resultVoicesPlayed < kOichokabuResultVoices; ++frame) {
        Frame(HumanDecides());
        int32_t settled = 0;
        for (int32_t n = 1; n < 4; ++n) settled += action->Seat(n)->settled;
        for (; settledBefore < settled; ++settledBefore) settledAt.push_back(frame);
        for (; voicesBefore < action->resultVoicesPlayed; ++voicesBefore) voicedAt.push_back(frame);
    }
    ASSERT_EQ(settledAt.size(), 3u);
    ASSERT_EQ(voicedAt.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(voicedAt[i] - settledAt[i], 60) << "box " << i;
    EXPECT_EQ(action->settleDelay, kOichokabuSettleDelayFrames - 1)
        << "the third voice starts the settle delay, which counts its own frame";
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, TheTitleMenuStopsAHeldCursorAtTheEndWrapsOnAFreshPressAndShowsTheRulesUntilCancel) {
    MountPack();
    MountRulePictures();
    Start();
    for (int i = 0; i < 2000 && action->menu.state != COichokabuMenu::kOpen; ++i) Frame();
    ASSERT_EQ(action->menu.state, COichokabuMenu::kOpen);
    ASSERT_EQ(action->menu.cursor, 0);
    // Down held for 60 frames: one step to the last entry, and there it stays.
    FrameHeld(kPadMenuDown, kPadMenuDown);
    for (int i = 0; i < 60; ++i) FrameHeld(kPadMenuDown, 0);
    EXPECT_EQ(action->menu.cursor, 1) << "a held down stops at the last entry";
    Frame();
    Tap(kPadMenuDown);
    EXPECT_EQ(action->menu.cursor, 0) << "pressed again there, it wraps to the first";
    Tap(kPadMenuUp);
    EXPECT_EQ(action->menu.cursor, 1) << "a fresh up wraps from the first to the last";
    // "ルール説明": the decision blinks 60 frames, then the eight rule pictures show.
    Frame(Decide());
    int blink = 0;
    for (; blink < 200 && action->menu.state == COichokabuMenu::kOpen; ++blink) Frame();
    EXPECT_GE(blink, 58);
    ASSERT_EQ(action->menu.state, COichokabuMenu::kRulePictures);
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(action->currentStep, 2) << "the game waits on the menu";
    for (int i = 0; i < 20 && !viewer->IsLoaded(); ++i) Frame();
    Frame(Cancel());
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "cancel puts the pictures away";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(action->menu.state, COichokabuMenu::kOpen) << "back on the menu";
    EXPECT_EQ(action->menu.cursor, 1) << "with the cursor kept";
    EXPECT_EQ(action->menu.start, 0);
    // "ゲームをはじめる" starts the game.
    Tap(kPadMenuDown);
    ASSERT_EQ(action->menu.cursor, 0);
    Frame(Decide());
    EXPECT_TRUE(RunToStep(3));
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, TheHelpLineSaysWhoDealsAndWhatTheStakingSeatIsDoing) {
    MountPack();
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    auto helpLine = [&]() -> std::string {
        const int32_t before = font.m_prints;
        action->DrawHelpText();
        return font.m_prints == before ? std::string() : std::string(font.m_recent[before % 8].text);
    };
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t step;
        bool decide;  // the human has taken its box: the stake window is open
        const char* text;
    };
    const Case kCases[] = {
        {"the human deals", 0, 3, false, "プレイヤーが親です。"},
        {"the human chooses its box", 3, 4, false, "賭ける場所を選択してください。"},
        {"the human names its stake", 3, 4, true, "賭け点を決定してください。"},
        {"a CPU seat chooses", 2, 4, false, "他のプレイヤーが賭ける場所を選択しています。"},
    };
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = c.dealer;
        ASSERT_TRUE(RunToStep(c.step)) << c.name;
        Frame(c.decide ? Decide() : 0);
        Frame();
        EXPECT_EQ(action->helpShown, 1) << c.name;
        // The font's log keeps the head of each print.
        const std::string printed = helpLine();
        EXPECT_GE(printed.size(), 24u) << c.name;
        EXPECT_EQ(printed, std::string(c.text).substr(0, printed.size())) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
    // Once the cards are out the line is put away: nothing is printed.
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(8));
    EXPECT_EQ(action->helpShown, 0);
    EXPECT_EQ(helpLine(), "");
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, CancelInTheHumanDealersShowdownGoesBackToTheThirdCardUnlessItsHandIsSpecial) {
    MountPack();
    for (const bool special : {false, true}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(6);
        action->dealerSeat = 0;
        ASSERT_TRUE(RunToStep(14));
        auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
        ASSERT_NE(human, nullptr);
        for (int i = 0; i < 300 && !(action->transition.Contains(&CActionMini25Oichokabu::Showdown) && human->settlementTimer == 0);
             ++i)
            Frame();
        ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
        if (special) human->handKind = uint32_t(kOichokabuDealerTriple);
        Frame(Cancel());
        for (int i = 0; i < 10; ++i) Frame();
        if (special) {
            EXPECT_EQ(action->currentStep, 14) << "a special hand stays in the showdown";
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
        } else {
            EXPECT_EQ(action->currentStep, 13) << "back to the third-card decision";
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision));
            EXPECT_EQ(action->table.DealerCard(2), nullptr);
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, TheMouseOverAFreeBoxPutsTheCursorThereAndAClickTakesIt) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human chooses first, on four free boxes
    ASSERT_TRUE(RunToStep(4));
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    // The boxes: 60 x 100 from x 394, y 232, 122 apart, each over its box's first card.
    for (const int32_t box : {2, 1, 3, 0}) {
        mouse.m_cursorX = 394 + box * 122 + 30;
        mouse.m_cursorY = 232 + 50;
        Frame();
        EXPECT_EQ(int32_t(human->cursor), box) << box;
        EXPECT_EQ(human->box, -1) << "hovering takes nothing";
    }
    mouse.m_cursorX = 394 + 2 * 122 + 30;
    Frame();
    mouse.m_clicks[0] = 1;
    Frame();
    mouse.m_clicks[0] = 0;
    EXPECT_EQ(human->box, 2) << "the click takes the box under the mouse";
    EXPECT_EQ(action->betWindowOpen, 1);
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, ACpuDealerWithASpecialHandNeverDrawsAThirdCardAndOtherwiseDrawsOnALowTotal) {
    MountPack();
    struct Case {
        const char* name;
        int32_t second;  // the dealer's second card after its 1
        bool draws;
    };
    for (const Case& c : {Case{"one-nine", 9, false}, Case{"a total of 3 draws", 2, true}}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(2);
        action->dealerSeat = 1;  // a level 1 dealer: a total of 0 to 4 always draws
        for (int i = 0; i < 3000 && !(action->currentStep == 7 && action->nextStep != kOichokabuNoStep); ++i) {
            CActionMinigameBet* w = StakeWindow();
            if (w != nullptr && action->betWindowOpen != 0 && (w->m_betFlags & kMinigameBetOpen) != 0 && w->m_value == 0 &&
                w->IsLayoutReady()) {
                ConfirmStake(50);
                continue;
            }
            Frame(HumanDecides());
        }
        ASSERT_EQ(action->currentStep, 7) << c.name;
        for (int32_t i = 0; i < COichokabuCardManager::kPlayedCards; ++i) {
            mngHanafuda::CCard& card = action->cards.cards[i];
            const bool inPlay = std::any_of(std::begin(action->table.boxSlots), std::end(action->table.boxSlots),
                                            [&](const OichokabuSlot& s) { return s.card == &card; });
            if (card.month == 0 && !inPlay && &card != action->table.DealerCard(0)) {
                action->table.dealerSlots[0].card = &card;
                break;
            }
        }
        ASSERT_EQ(DealerValue(), 1);
        ASSERT_TRUE(RunToStep(12, 4000)) << c.name;
        ASSERT_TRUE(StackNextCard(c.second)) << c.name;
        ASSERT_TRUE(RunToStep(16, 4000)) << c.name;
        EXPECT_EQ(action->table.DealerCard(2) != nullptr, c.draws) << c.name;
        if (!c.draws) EXPECT_EQ(action->Dealer()->handKind, uint32_t(kOichokabuDealerOneNine)) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, ASettledHumanPlayerSeesItsBanner50FramesLaterAndHearsItsVoice120FramesAfterThat) {
    MountPack();
    struct Case {
        uint32_t seed;
        bool won;
    };
    // Seat 1 deals; the human stakes 120 (seed 5 wins it, seed 3 loses it).
    for (const Case& c : {Case{5, true}, Case{3, false}}) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        random.Seed(c.seed);
        action->dealerSeat = 1;
        int frame = 0, settledAt = -1, bannerAt = -1, voiceAt = -1;
        COichokabuPlayerBase* human = action->Seat(0);
        for (; frame < 4000 && voiceAt < 0; ++frame) {
            CActionMinigameBet* w = StakeWindow();
            if (w != nullptr && action->betWindowOpen != 0 && (w->m_betFlags & kMinigameBetOpen) != 0 && w->m_value == 0 &&
                w->IsLayoutReady()) {
                ConfirmStake(120);
                continue;
            }
            Frame(HumanDecides());
            if (settledAt < 0 && human->settled != 0) settledAt = frame;
            if (bannerAt < 0 && action->bannerArmed != 0) bannerAt = frame;
            // The voice plays on the frame the banner is disarmed.
            if (bannerAt >= 0 && voiceAt < 0 && action->bannerArmed == 0) voiceAt = frame;
        }
        ASSERT_GE(settledAt, 0) << c.seed;
        EXPECT_EQ(human->won, c.won ? 1u : 0u) << c.seed;
        EXPECT_EQ(action->bannerWon, c.won ? 1 : 0) << c.seed;
        EXPECT_EQ(bannerAt - settledAt, 50) << c.seed;
        EXPECT_EQ(voiceAt - bannerAt, 120) << c.seed;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, ThePointsLabelShowsTheHumansPointsWithSeparatorsUnderLanguageThree) {
    MountPack();
    save.SetCounterFor(2, 1234567, 4);
    Start();
    ASSERT_TRUE(RunToStep(4));
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    const int32_t savedLanguage = g_LanguageIndex;
    struct Case {
        int32_t language;
        const char* points;
    };
    for (const Case& c : {Case{3, "1,234,567"}, Case{0, "1234567"}}) {
        g_LanguageIndex = c.language;
        const int32_t before = font.m_prints;
        action->DrawPointsLabel();
        ASSERT_EQ(font.m_prints - before, 2) << c.language;
        EXPECT_EQ(std::string(font.m_recent[before % 8].text), "持ち点");
        EXPECT_EQ(std::string(font.m_recent[(before + 1) % 8].text), c.points) << c.language;
    }
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

}  // namespace

namespace {

TEST_F(OichokabuFlow, EachSeatsMarkerSitsOnItsNamePlateAndThePlatePrintsTheSeatsNameInFrontOfTheTable) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    for (int32_t seat = 0; seat < 4; ++seat) {
        const CSEObj* marker = action->seatMarkers[seat];
        ASSERT_NE(marker, nullptr) << seat;
        EXPECT_FLOAT_EQ(marker->m_x, kPlateMarkerPlace[seat][0]) << "seat " << seat;
        EXPECT_FLOAT_EQ(marker->m_y, kPlateMarkerPlace[seat][1]) << "seat " << seat;
    }
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    font.m_z = 0.0f;
    const int32_t before = font.m_prints;
    action->DrawNamePlates();
    ASSERT_EQ(font.m_prints - before, 4);
    for (int32_t seat = 0; seat < 4; ++seat) {
        const CFont::PrintRecord& r = font.m_recent[(before + seat) % 8];
        EXPECT_EQ(std::string(r.text), std::string(action->Seat(seat)->GetDisplayName()).substr(0, sizeof r.text - 1));
        EXPECT_EQ(r.x, int32_t(kPlateNamePlace[seat][0])) << "seat " << seat;
        EXPECT_EQ(r.y, int32_t(kPlateNamePlace[seat][1])) << "seat " << seat;
    }
    EXPECT_EQ(font.m_z, 45056.0f) << "the names print at the table's text priority";
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, TheHumanSeatReadsThePadThroughItsOwnListenerWhichLeavesWithIt) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human chooses first
    ASSERT_TRUE(RunToStep(4));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->listener, nullptr);
    const CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    auto inRow7 = [&](const CInputDeviceListener* l) {
        for (int32_t i = 0; i < slot->RowCount(7); ++i)
            if (slot->RowAt(7, i) == l) return true;
        return false;
    };
    EXPECT_TRUE(inRow7(human->listener)) << "on input slot 0, priority row 7";
    // Without the table's listener the seat still hears the pad.
    COwnedSIXAXISListener::Release(&action->listener);
    Frame();
    const uint32_t before = human->cursor;
    Tap(kPadMenuRight);
    EXPECT_NE(human->cursor, before) << "right moved the cursor";
    const CInputDeviceListener* own = human->listener;
    manager.DestroyAll();
    action = nullptr;
    EXPECT_FALSE(inRow7(own)) << "the seat took its listener with it";
}

TEST_F(OichokabuFlow, TheMouseOverAColumnOfTheHumanDealersShowdownAimsAtThatBoxsOwner) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(14));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    for (int i = 0; i < 300 && !(action->transition.Contains(&CActionMini25Oichokabu::Showdown) && human->settlementTimer == 0);
         ++i)
        Frame();
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::Showdown));
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // The columns: 107 x 360 from x 374, y 220, 129 apart, over the boxes.
    std::vector<int32_t> owned;
    int32_t freeBox = -1;
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        (action->table.Owner(b) == human ? freeBox : owned.emplace_back(b)) = b;
    ASSERT_EQ(owned.size(), 3u);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        mouse.m_cursorX = 374 + *it * 129 + 53;
        mouse.m_cursorY = 220 + 300;
        Frame();
        EXPECT_EQ(int32_t(human->cursor), *it) << "column " << *it;
    }
    const uint32_t aimed = human->cursor;
    mouse.m_cursorX = 374 + freeBox * 129 + 53;
    Frame();
    EXPECT_EQ(human->cursor, aimed) << "the dealer's own free box is no opponent";
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

// The text of the active balloon that flies to this seat's place, or "" when none does.
std::string BalloonAt(const CActionMini25Oichokabu& action, float endX, float endY) {
    for (const CSprPopupTextList::Entry& e : action.balloons->m_entries)
        if (e.active && e.endX == endX && e.endY == endY) return e.text;
    return "";
}

TEST_F(OichokabuFlow, ACpuDealerChoosesWhomToFaceByItsLevelAndItsCardsAndCallsOutToTheHuman) {
    MountPack();
    struct Case {
        const char* name;
        int32_t flag;  // 0 level 1, 592 level 3
        uint32_t dealerTotal;
        bool dealerSpecial, dealerThird;
        int32_t thirds[4];   // each player's third card value (0 none); seat 1 deals
        int32_t settled[4];
        int32_t target;      // -1 none
        bool balloon;
        bool draws;          // the dealer decides to draw a third card instead
    };
    const Case kCases[] = {
        {"level 3 on 7 faces the first seat", 592, 17, false, false, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 with a special hand faces the first seat", 592, 2, true, false, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 holding a third card faces the first seat without a word", 592, 15, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, false, false},
        {"level 3 on 5 passes over thirds of 6 or less", 592, 5, false, false, {0, 0, 6, 8}, {0, 0, 0, 0}, 3, false, false},
        {"level 3 on 5 faces the human's third 7 with a word", 592, 5, false, false, {7, 0, 0, 0}, {0, 0, 0, 0}, 0, true, false},
        {"level 3 skips the settled seats", 592, 7, false, false, {0, 0, 0, 0}, {1, 0, 0, 0}, 2, false, false},
        {"level 3 on 4 passes over everyone and draws", 592, 4, false, false, {7, 0, 8, 9}, {0, 0, 0, 0}, -1, false, true},
        {"level 3 with nobody left settles", 592, 7, false, false, {0, 0, 0, 0}, {1, 0, 1, 1}, -1, false, false},
        {"level 1 faces the first seat whatever the cards", 0, 8, false, false, {9, 0, 9, 9}, {0, 0, 0, 0}, 0, true, false},
    };
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = 1;
        ASSERT_TRUE(RunToStep(4)) << c.name;
        for (int i = 0; i < 400 && !action->cards.AreAllIdle(); ++i) Frame();
        auto* dealer = dynamic_cast<COichokabuPlayerEnemyBase*>(action->Seat(1));
        ASSERT_NE(dealer, nullptr);
        ASSERT_EQ(dealer->dealer, 1);
        dealer->total = c.dealerTotal;
        dealer->handKind = c.dealerSpecial ? uint32_t(kOichokabuDealerOneNine) : c.dealerTotal % 10;
        if (c.dealerThird) action->table.dealerSlots[2].card = action->cards.DrawNext();
        for (int32_t n : {0, 2, 3}) {
            action->Seat(n)->thirdValue = c.thirds[n];
            action->Seat(n)->settled = c.settled[n];
        }
        for (CSprPopupTextList::Entry& e : action->balloons->m_entries) e.active = false;
        dealer->UpdateShowdown();
        EXPECT_EQ(dealer->challengeTarget, c.target < 0 ? 0xFFFFFFFFu : uint32_t(c.target)) << c.name;
        const uint32_t timer = c.target == 0 ? 30u : c.target > 0 || c.draws ? 1u : 0u;
        EXPECT_EQ(dealer->settlementTimer, timer) << c.name;
        EXPECT_EQ(BalloonAt(*action, 400, 300), c.balloon ? "よし！勝負！！" : "") << c.name;
        EXPECT_EQ(dealer->voiceWait, c.target == 0 ? 1 : 0) << c.name << ": the human is called out and waited for";
        EXPECT_EQ(dealer->settled, c.target < 0 && !c.draws ? 1 : 0) << c.name;
        if (c.draws) {
            // The next frames: the timer runs out, then the third card comes with its own word.
            dealer->UpdateShowdown();
            dealer->UpdateShowdown();
            EXPECT_NE(action->table.DealerCard(2), nullptr) << c.name;
            EXPECT_EQ(BalloonAt(*action, 400, 300), "３枚で勝負や！") << c.name;
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(OichokabuFlow, TheHumanDealersThirdCardLeadsToAShowdownOfEveryBoxInBoxOrder) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    random.Seed(6);
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(13));
    auto* human = dynamic_cast<COichokabuPlayerHodan*>(action->Seat(0));
    ASSERT_NE(human, nullptr);
    for (int i = 0; i < 300 && !action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision); ++i) Frame();
    ASSERT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::DealerDrawDecision));
    Tap(kPadMenuDown);
    ASSERT_EQ(human->dealerDrawCursor, 1u) << "もう一枚";
    Frame(Decide());
    std::vector<std::pair<int32_t, int>> settledAt;  // box, frame
    for (int frame = 0; frame < 2000 && !(action->currentStep == 16 && action->nextStep == kOichokabuNoStep); ++frame) {
        Frame();
        for (int32_t b = 0; b < kOichokabuBoxes; ++b) {
            COichokabuPlayerBase* owner = action->table.Owner(b);
            if (owner == nullptr || owner == human || owner->settled == 0) continue;
            if (std::none_of(settledAt.begin(), settledAt.end(), [&](const auto& p) { return p.first == b; }))
                settledAt.push_back({b, frame});
        }
    }
    ASSERT_EQ(action->currentStep, 16) << "the showdown after the draw ended";
    EXPECT_NE(action->table.DealerCard(2), nullptr) << "the dealer drew its third card";
    EXPECT_FALSE(action->transition.Contains(&CActionMini25Oichokabu::ShowdownAfterDraw));
    for (int i = 0; i < 200 && !action->cards.AreAllIdle(); ++i) Frame();
    for (int32_t b = 0; b < kOichokabuBoxes; ++b)
        for (int32_t k = 0; k < kOichokabuBoxSlots; ++k)
            if (const mngHanafuda::CCard* card = action->table.BoxCard(b, k); card != nullptr && action->table.Owner(b) != human)
                EXPECT_EQ(card->faceDown, 0) << "box " << b << " slot " << k << ": every faced box was revealed";
    ASSERT_EQ(settledAt.size(), 3u) << "every other box was settled";
    for (size_t i = 1; i < settledAt.size(); ++i) {
        EXPECT_LT(settledAt[i - 1].first, settledAt[i].first) << "in box order";
        EXPECT_GE(settledAt[i].second - settledAt[i - 1].second, 120) << "each after its own 60-frame aim and 60-frame look";
    }
    int32_t paid = 0;
    for (int32_t n = 1; n < 4; ++n) paid += action->Seat(n)->roundResult;
    EXPECT_EQ(human->roundResult, -paid) << "the dealer's result is the sum of the others'";
}

class OichokabuSeatCues : public OichokabuRoundEndCues {
protected:
    OichokabuSeatCues() { withSeatSheets = true; }
    // Frames until the deal has come to rest and the human's box choice waits.
    void ReachBoxChoice(int32_t dealer) {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
        for (int i = 0; i < 2000 && !(action->currentStep == 1 && action->nextStep != kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 1);
        action->dealerSeat = dealer;
        for (int i = 0; i < 2000 && !(action->currentStep == 4 && action->cards.AreAllIdle()); ++i) Frame();
        ASSERT_EQ(action->currentStep, 4);
    }
    // One frame of the sound core only; what started in it is recorded.
    void SoundFrame() {
        Step();
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            if (seen.insert(v->m_handle).second) started.push_back(v->m_cueId);
    }
};

TEST_F(OichokabuSeatCues, ACpuDealerWaitsForItsChallengeVoiceBeforeFacingTheHuman) {
    ReachBoxChoice(1);
    auto* dealer = dynamic_cast<COichokabuPlayerEnemyBase*>(action->Seat(1));
    ASSERT_NE(dealer, nullptr);
    COichokabuPlayerBase* human = action->Seat(0);
    dealer->total = 8;  // a level 1 dealer never draws on 8
    dealer->handKind = 8;
    const size_t before = started.size();
    dealer->UpdateShowdown();
    SoundFrame();
    ASSERT_EQ(dealer->challengeTarget, 0u);
    EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kBessikSheet << 16) | 3u})) << "the challenge voice";
    ASSERT_EQ(dealer->voiceWait, 1);
    // The voice runs far longer than the 30-frame timer: the human is not faced while it plays.
    for (int i = 0; i < 200; ++i) {
        dealer->UpdateShowdown();
        SoundFrame();
    }
    EXPECT_EQ(human->settled, 0) << "still waiting for the voice";
    EXPECT_EQ(dealer->voiceWait, 1);
    snd_cue::Stop(uint32_t(dealer->voiceHandle), 1);
    SoundFrame();
    dealer->UpdateShowdown();
    EXPECT_EQ(dealer->voiceWait, 0) << "the voice ended";
    EXPECT_EQ(human->settled, 0) << "the frame that sees it end does nothing more";
    dealer->UpdateShowdown();
    EXPECT_EQ(human->settled, 1) << "then the human is faced";
    EXPECT_EQ(dealer->challengeTarget, 0xFFFFFFFFu);
    EXPECT_EQ(dealer->settlementTimer, 90u) << "and the dealer looks 90 frames at the human's result";
    action->DestroyNow();
    action = nullptr;
    snd_cue::StopAll(1, 1);
}

TEST_F(OichokabuSeatCues, TheHumansHandShowsItsCaptionAndItsLineAndASpecialHandIsCheeredThirtyFramesLater) {
    ReachBoxChoice(3);
    COichokabuPlayerBase* human = action->Seat(0);
    struct Case {
        uint32_t kind;
        int32_t caption;  // result-layout object
        uint32_t line;    // cue of the protagonist's hand sheet
    };
    constexpr Case kCases[] = {{0, 1, 0},   {1, 2, 1},   {2, 3, 5},    {3, 4, 6},   {4, 5, 7},
                               {5, 6, 10},  {6, 7, 11},  {7, 8, 12},   {8, 9, 14},  {9, 10, 16},
                               {10, 13, 20}, {11, 12, 18}, {12, 11, 17}, {13, 11, 17}};
    for (const Case& c : kCases) {
        for (int32_t n = 0; n < 14; ++n)
            if (CSEObj* o = action->resultLayout->GetObj(n)) o->SetHidden(1);
        human->handKind = c.kind;
        human->cueTimer = 0;
        const size_t before = started.size();
        human->ShowHandKind();
        SoundFrame();
        EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kHandSheet << 16) | c.line})) << "kind " << c.kind;
        for (int32_t n = 0; n < 14; ++n)
            EXPECT_EQ(action->resultLayout->GetObj(n)->IsHidden() == 0, n == 0 || n == c.caption) << "kind " << c.kind << " object " << n;
        const bool special = c.kind >= 10;
        const size_t shown = started.size();
        for (int i = 0; i < 29; ++i) {
            human->UpdateStampTimers();
            SoundFrame();
        }
        EXPECT_EQ(started.size(), shown) << "kind " << c.kind;
        human->UpdateStampTimers();
        SoundFrame();
        EXPECT_EQ(StartedSince(shown), special ? std::vector<uint32_t>{0x28B001Au} : std::vector<uint32_t>{})
            << "kind " << c.kind << ": a special hand is cheered on the 30th frame";
    }
    // A CPU seat shows nothing of its own hand unless it deals and holds a special one.
    COichokabuPlayerBase* cpu = action->Seat(2);
    for (const uint32_t kind : {4u, 11u}) {
        for (int32_t n = 0; n < 14; ++n) action->resultLayout->GetObj(n)->SetHidden(1);
        cpu->handKind = kind;
        cpu->ShowHandKind();
        for (int32_t n = 0; n < 14; ++n) EXPECT_NE(action->resultLayout->GetObj(n)->IsHidden(), 0) << kind;
    }
    // As the dealer it shows its special hand; the shared generator picks one of its lines 4 to 6, of which
    // the seat has none to give.
    cpu->dealer = 1;
    cpu->handKind = uint32_t(kOichokabuDealerOneNine);
    for (int32_t n = 0; n < 14; ++n) action->resultLayout->GetObj(n)->SetHidden(1);
    const uint32_t generator = g_Random15State;
    const size_t before = started.size();
    cpu->ShowHandKind();
    SoundFrame();
    EXPECT_NE(g_Random15State, generator) << "the shared generator advanced";
    EXPECT_TRUE(StartedSince(before).empty()) << "a CPU seat's cue for it is 0: nothing plays";
    for (int32_t n = 0; n < 14; ++n) EXPECT_EQ(action->resultLayout->GetObj(n)->IsHidden() == 0, n == 0 || n == 13) << n;
    cpu->dealer = 0;
    action->DestroyNow();
    action = nullptr;
    snd_cue::StopAll(1, 1);
}

TEST_F(OichokabuSeatCues, ASettledSeatsStampShowsAtOnceOrAfter30Or120Frames) {
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t seat;
        uint32_t won;
        int frames;
    };
    constexpr Case kCases[] = {
        {"a CPU seat facing a CPU dealer, at once", 1, 2, 1, 0},
        {"a CPU seat facing the human, 30 frames", 0, 2, 0, 30},
        {"the human facing a CPU dealer, 120 frames", 1, 0, 1, 120},
        {"the human, lost, 120 frames", 1, 0, 0, 120},
    };
    for (const Case& c : kCases) {
        ReachBoxChoice(c.dealer);
        COichokabuPlayerBase* seat = action->Seat(c.seat);
        CSEObj* badge = action->seatBadges[c.seat];
        ASSERT_NE(badge, nullptr);
        const CSENodeRecord* picture = badge->FindNode(5);
        ASSERT_NE(picture, nullptr);
        ASSERT_LT(picture->frame, 2.0f) << c.name << ": the badge shows dealer or player";
        seat->SetSettled(c.won);
        int frames = 0;
        for (; frames < 200 && picture->frame < 2.0f; ++frames) seat->UpdateStampTimers();
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(picture->frame, c.won != 0 ? 2.0f : 3.0f) << c.name;
        action->DestroyNow();
        action = nullptr;
        snd_cue::StopAll(1, 1);
    }
}

}  // namespace
