// The input devices of the two players and the match flags the table reads.
#include "src/minigame/05Billiard/billiard_players.h"

#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/mission/mission_flags.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/scenario_state.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {

bool IsVersusMode() { return GetPlayContext() == kBilliardTwoPlayer; }

bool IsRecordedInputActive() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && (scene->m_sceneFlags & kBilliardSceneRecordedInput) != 0;
}

bool IsTutorialMatch() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_matchSettings.tutorial != 0;
}

bool GetAutoWatchFlag() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_matchSettings.aimingOption != 0;
}

CBilliardInputBase* GetFirstPadInput() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_pads[0] : nullptr;
}

CBilliardInputBase* GetSecondPadInput() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_pads[1] : nullptr;
}

namespace {
bool UsesSecondPad(CBilliardScene& scene) {
    return scene.m_pads[1] != nullptr && scene.m_pads[1]->IsConnected() && scene.m_matchSettings.twoPads != 0;
}
}  // namespace

CBilliardInputBase* GetPlayerInput(int32_t p) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return nullptr;
    if ((scene->m_sceneFlags & kBilliardSceneRecordedInput) != 0) return scene->m_recordedInput;
    const int32_t side = p != 0 ? 1 : 0;
    if (!IsVersusMode()) {
        if (scene->m_matchSettings.isCpu[side] != 0) return scene->m_nullInput;
        return scene->m_pads[side];
    }
    if (side == 1 && UsesSecondPad(*scene)) return scene->m_pads[1];
    return scene->m_pads[0];
}

uint8_t GetPlayerPadNumber(int32_t p) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    const int32_t side = p != 0 ? 1 : 0;
    if (!IsVersusMode()) {
        if (scene != nullptr && scene->m_matchSettings.isCpu[side] != 0) return 255;
        return uint8_t(side);
    }
    if (side == 0) return 0;
    return scene != nullptr && UsesSecondPad(*scene) ? 1 : 0;
}

namespace {
constexpr const char* kBilliardCutInNames[kBilliardCutInRows] = {
    "MGM_23190", "MGM_23230", "MGM_23230", "MGM_23230", "MGM_23230", "", "", "", "", "", "",
    "MGM_23940", "MGM_23941", "MGM_23942", "MGM_23943", "", "", "", "", "", "",
};
}  // namespace

int32_t GetCutInIndex(int32_t p) {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return kBilliardNoCutIn;
    const int32_t side = p != 0 ? 1 : 0;
    if (scene->m_matchSettings.isCpu[side] == 0) return 0;
    const int32_t number = scene->m_matchSettings.character[side];
    return IsCpuNumber(number) ? number : kBilliardNoCutIn;
}

const char* GetCutInName(int32_t index) {
    if (index < 0 || index >= kBilliardCutInRows) return nullptr;
    const char* name = kBilliardCutInNames[index];
    return name[0] != '\0' ? name : nullptr;
}

namespace {
constexpr uint8_t kSceneFlagModePushed = 0x1;
constexpr int32_t kSecondPadPlayOption = 8;
}  // namespace

bool PlayCutIn(int32_t isSecondPlayer, int32_t index, uint32_t requestValue) {
    const char* name = GetCutInName(index);
    CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    if (name == nullptr || hact == nullptr) return false;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && (scene->m_sceneFlags & kSceneFlagModePushed) == 0) {
        if (g_pActionManager->PushRequest(requestValue) >= 0) scene->m_sceneFlags |= kSceneFlagModePushed;
    }
    int32_t option = 0;
    if (index == 0) {
        int32_t character = 0;
        if (!IsVersusMode()) {
            hact->SetNameSlot(kBilliardPlayerModel, 0);
            character = GetCurrentProtagonist();
        } else {
            // The shooter in versus play is the character chosen for its player slot; the second player's is
            // shown when the match is set for a second controller.
            const CBilliardScene* scene = GetCurrentBilliardScene();
            const bool twoPads = scene != nullptr && scene->m_matchSettings.twoPads != 0;
            const int32_t slot = isSecondPlayer != 0 && twoPads ? 1 : 0;
            if (const char* model = GetPlayerModelName(slot)) hact->SetNameSlot(model, 0);
            character = GetPlayerSlotChoice(slot);
            if (slot == 1) option = kSecondPadPlayOption;
        }
        // The cut-in shows the shooter's own character; one outside the four shows none.
        g_pActionManager->m_heatActionDisplay.character = character >= 0 && character < 4 ? uint8_t(character + 1) : 0;
    }
    hact->SetPlayOption(option);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return hact->RequestByName(name, zero) != 0;
}

namespace {
// The caption kind of character names.
constexpr int32_t kPlayerNameCaptionKind = 17;
}  // namespace

bool IsCompanionCommentEnabled() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_sounds != nullptr && scene->m_sounds->m_companion != nullptr &&
           CScenarioState::TestNamedFlag(14, 1) != 0;
}

bool IsBonusEffectEnabled() { return !IsVersusMode() && CScenarioState::TestNamedFlag(kBilliardSceneClearedFlag, 1) != 0; }

namespace {
// The caption of a CPU record's name label; empty without a record or label.
const char* CpuRecordName(const CBilliardCpuParameters* record) {
    if (record == nullptr) return EmptyText;
    // The label is zero-terminated within its 16 bytes; a full field is read through a bounded copy.
    static char label[sizeof record->nameKey + 1];
    for (size_t i = 0; i < sizeof record->nameKey; ++i) label[i] = record->nameKey[i];
    label[sizeof record->nameKey] = 0;
    return label[0] != 0 ? FindStrTbl4Text(kPlayerNameCaptionKind, label, 0) : EmptyText;
}
}  // namespace

namespace {
// Where each club hostess opponent (1-10, by number - 1) finds her name among the hostess name slots.
constexpr uint8_t kHostessNameSlot[10] = {7, 8, 9, 0, 6, 4, 5, 3, 2, 1};
}  // namespace

const char* GetOpponentName(int32_t n) {
    if (n <= 0) return EmptyText;
    if (IsCpuNumber(n)) {
        // The club hostesses are named from the bound name table, in the hall or not.
        const char* name = DatePartnerSlotTexts[kHostessNameSlot[n - 1]];
        return name != nullptr ? name : EmptyText;
    }
    // The other opponents are named by their record in the CPU file.
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const CFileBilliardCpu* file = scene != nullptr ? scene->m_cpuFile : nullptr;
    return file != nullptr && file->IsLoaded() ? CpuRecordName(file->GetRecord(n)) : EmptyText;
}

const char* GetPlayerName(int32_t p) {
    p &= 1;
    if (IsVersusMode()) return p == 0 ? PlayerOneLabelKeyText : PlayerTwoLabelKeyText;
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && scene->m_matchSettings.isCpu[p] != 0)
        return CpuRecordName(GetCpuParameters(&scene->m_matchSettings, p));
    const int32_t protagonist = GetCurrentProtagonist();
    const char* name = protagonist >= 0 && protagonist < 4 ? ProtagonistNameTexts[protagonist] : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace mng_billiard
