// The oichokabu visit fixtures: a table played through the real action with scripted pads, and one on a started
// sound core whose cues can be read back.
#pragma once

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

// The style a text node gives the font: alignment, palette colour, the node's own alpha, size and scale.
struct TextNodeStyle {
    uint16_t anchor;
    uint16_t palette;
    uint8_t alpha;
    float size;
    float scale;
    // The colour a print at such a node takes: the palette colour, its alpha weighed by the node's.
    uint32_t Colour() const {
        const uint32_t c = GetUiColor(palette);
        return (c & 0x00FFFFFFu) | ((c >> 24) * alpha / 255u) << 24;
    }
};
// Every text node of the main layout has a style of its own: the four name plates' names and stakes, the points
// caption and value, the help line, the dealer's total and the four box totals.
constexpr TextNodeStyle kPlateNameStyle[4] = {
    {1, 2, 0xFF, 20, 1.25f}, {4, 6, 0xC0, 28, 0.75f}, {5, 0, 0x80, 32, 1.5f}, {8, 2, 0x60, 18, 0.5f}};
constexpr TextNodeStyle kPointsCaptionStyle = {2, 6, 0xF0, 22, 1.125f};
constexpr TextNodeStyle kPointsValueStyle = {6, 0, 0xA0, 36, 0.875f};
constexpr TextNodeStyle kHelpLineStyle = {3, 2, 0xD0, 26, 1.375f};
constexpr float kPointsCaptionPlace[2] = {900, 40};
constexpr float kPointsValuePlace[2] = {1000, 44};
constexpr float kHelpLinePlace[2] = {640, 680};
constexpr TextNodeStyle kPlateStakeStyle[4] = {
    {2, 6, 0xE0, 21, 0.625f}, {7, 0, 0xB0, 30, 1.75f}, {3, 2, 0x90, 17, 1.0f}, {6, 6, 0x70, 25, 2.0f}};
constexpr float kPlateStakePlace[4][2] = {{210, 640}, {310, 645}, {410, 650}, {510, 655}};
constexpr TextNodeStyle kDealerTotalStyle = {4, 0, 0xC8, 40, 1.625f};
constexpr float kDealerTotalPlace[2] = {640, 200};
constexpr TextNodeStyle kBoxTotalStyle[4] = {
    {5, 6, 0xA8, 34, 0.625f}, {1, 0, 0xF8, 19, 1.875f}, {8, 6, 0x88, 27, 1.25f}, {2, 0, 0x68, 23, 0.75f}};
constexpr float kBoxTotalPlace[4][2] = {{320, 420}, {540, 425}, {760, 430}, {980, 435}};

void StyleTextNode(zelk_test::CsbNodeSpec& node, const TextNodeStyle& style, const float (&place)[2]) {
    node.x = place[0];
    node.y = place[1];
    node.anchor = style.anchor;
    node.paletteColour = style.palette;
    node.colour = uint32_t{style.alpha} << 24 | 0x00FFFFFFu;
    node.textSize = style.size;
    node.scaleX = node.scaleY = style.scale;
}

// An object with text nodes 257, 258, ... (top-level sibling 1, numbers 1, 2, ...) in those styles and places.
zelk_test::CsbObjectSpec TextNodesObject(std::initializer_list<std::pair<TextNodeStyle, const float*>> nodes) {
    zelk_test::CsbObjectSpec object;
    for (int32_t sibling = 0; sibling < 2; ++sibling) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        object.nodes.push_back(group);
    }
    uint8_t number = 1;
    for (const auto& [style, place] : nodes) {
        zelk_test::CsbNodeSpec node;
        node.parent = 1;
        node.number = number++;
        node.kind = kCsbNodeText;
        StyleTextNode(node, style, {place[0], place[1]});
        object.nodes.push_back(node);
    }
    object.anims.push_back(zelk_test::CsbAnimSpec{});
    return object;
}

// The main layout: sixteen plain objects, but the name plates (objects 1, 3, 5, 7) carry their name and
// marker places, the badge template (object 8) its picture node 5 and animations 0 to 4, and the points
// label (object 9), the dealer's and the boxes' totals (objects 10 and 11) and the help panel (object 15)
// their text nodes.
zelk_test::CsbProjectSpec MainLayoutSpec() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(16);
    for (int32_t seat = 0; seat < 4; ++seat) {
        zelk_test::CsbObjectSpec plate = zelk_test::csb_tree({4, 6, 5});
        StyleTextNode(plate.nodes[1], kPlateNameStyle[seat], kPlateNamePlace[seat]);
        StyleTextNode(plate.nodes[3], kPlateStakeStyle[seat], kPlateStakePlace[seat]);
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
    p.objects[9] = TextNodesObject({{kPointsCaptionStyle, kPointsCaptionPlace}, {kPointsValueStyle, kPointsValuePlace}});
    p.objects[15] = TextNodesObject({{kHelpLineStyle, kHelpLinePlace}});
    zelk_test::CsbObjectSpec dealerTotal = zelk_test::csb_tree({4}, kCsbNodeText);
    StyleTextNode(dealerTotal.nodes[1], kDealerTotalStyle, kDealerTotalPlace);
    p.objects[10] = dealerTotal;
    zelk_test::CsbObjectSpec boxTotals = zelk_test::csb_tree({7, 8, 9, 10}, kCsbNodeText);
    for (size_t box = 0; box < 4; ++box) StyleTextNode(boxTotals.nodes[box + 1], kBoxTotalStyle[box], kBoxTotalPlace[box]);
    p.objects[11] = boxTotals;
    return p;
}

class OichokabuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        // Each test starts from a clear screen, whatever fade an earlier test left.
        ScreenFadeReset();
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


}  // namespace

namespace {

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


}  // namespace
