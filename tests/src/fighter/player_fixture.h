// A fighter manager with the player in slot 0 and opponents placed by the tests, the neighbours the player
// talks to (particle manager, effect-event player, cue recorder) and every stand-in value the player reads,
// restored after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "src/human_draw.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/colosseum/arena_tournament.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "tests/support/effect_element_writer.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/effect/human_aura_effect.h"
#include "src/effect/human_particle_aura.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/fighter_classes.h"
#include "src/fighter/fighter_sounds.h"
#include "src/file/file_skill.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"
#include "src/save_data/game_data.h"
#include "tests/support/loadout_save.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_state.h"
#include "src/story/tutorial_window.h"
#include "src/util/pad_vibration.h"

namespace player_test {

struct PlayedCue {
    uint32_t cue;
    int32_t category;
};
inline std::vector<PlayedCue> g_playerTestCues;
inline std::vector<int32_t> g_playerTestStops;
inline int32_t RecordPlayerTestCue(uint32_t cue, int32_t category, const float* /*position*/) {
    g_playerTestCues.push_back({cue, category});
    return int32_t(g_playerTestCues.size());  // the cue's handle
}
inline void RecordPlayerTestStop(int32_t handle) { g_playerTestStops.push_back(handle); }

constexpr uint32_t kMissionBattle = 1u << 30;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedActionManager = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        actions = new CActionManager();
        g_pActionManager = actions;
        ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        // Bodies for the effects the player and fighter steps play.
        zelk_test::add_ptc_bodies(*ptc, {34080007, 34080010, 34580002, 35880005, 7020001, 7020006, 7020008, 19240005,
                                         47320010});
        zelk_test::add_ptc_selection_bodies(*ptc, {157310005, 157310001, 157300008});
        effectFiles = new CEffectFileManager();
        EffectFileManagerSlot() = effectFiles;
        RenewEvents();
        previousSink = SetFighterSoundSink(&RecordPlayerTestCue, &RecordPlayerTestStop);
        g_playerTestCues.clear();
        g_playerTestStops.clear();
        MissionAttributeStandIn = kMissionBattle;
        CProtagonistRecord::ResetAll();
        for (FighterStatusRecord& b : CProtagonistRecord::s_detached) {
            b.hp = 100;
            b.maxHp = 100;
            b.maxHeat = 9200.0f;
        }
        CFileSkill::ResetLearnt();
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        g_TutorialWindow = TutorialWindowStandIn{};
        Brix::reset_pad_vibration();
        StageLoadedStandIn = true;
    }
    void TearDown() override {
        fighters.reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActionManager;
        EffectFileManagerSlot() = nullptr;
        delete effectFiles;
        effectFiles = nullptr;
        save.reset();
        SetFighterSoundSink(nullptr);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        CurrentMissionStandIn = nullptr;
        MissionGlobals().battleWordA = 0;
        g_gameDifficultyStandIn = 1;
        g_WalkedDistance = 0.0f;
        g_UnlockedTrophies = 0;
        g_TrophyUnlockCalls = 0;
        std::memset(g_EquipGroupProtection, 0, sizeof g_EquipGroupProtection);
        std::memset(g_ProtagonistCounters, 0, sizeof g_ProtagonistCounters);
        CProtagonistRecord::ResetAll();
        CFileSkill::ResetLearnt();
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        g_TutorialWindow = TutorialWindowStandIn{};
        g_ArenaTournamentKind = 0;
        StageFlagsStandIn = 0;
        Brix::reset_pad_vibration();
        for (const SavedAuraKind& k : savedAuraKinds) SetParticleAuraKind(k.kind, k.had ? &k.row : nullptr);
        savedAuraKinds.clear();
    }

    // Builds the player (a Hodan) in slot 0 for protagonist p and runs its set-up.
    template <class T = Hodan>
    T* MakePlayer(int32_t protagonist = 0) {
        fighters->protagonistIndex = protagonist;
        ProtagonistStandIn = 0;
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.slot = 0;
        r.baseValueA = 100;
        auto* p = new T(r, fighters.get());
        Register(0, kRolePlayer);
        fighters->playerSlot = 0;
        p->OnSetup();
        if (p->m_humanDraw != nullptr) p->m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded
        return p;
    }
    // An enemy of a kind at (x, 0, z), active and in sight.
    Enemy* Place(int32_t slot, float x, float z, int32_t kind = 4, uint8_t role = kRoleEnemy) {
        FighterSpawnRecord r{};
        r.role = role;
        r.slot = uint8_t(slot);
        r.baseValueA = 100;
        auto* e = new Enemy(r, fighters.get());
        e->OnSetup();
        e->kind = kind;
        e->SetPosition(EntityVec4{x, 0, z, 0});
        Register(slot, role);
        fighters->activeOpponentMask |= SlotBit(slot);
        fighters->opponentMask |= SlotBit(slot);
        fighters->lineOfSightMask |= SlotBit(slot);
        return e;
    }
    void Register(int32_t slot, uint32_t role) {
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = role;
    }
    // Removes every fighter (between the cases of one test).
    void ClearFighters() {
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (fighters->aliveMask & SlotBit(s)) fighters->RequestRemoval(s);
        fighters->RemoveFighters();
        fighters->activeOpponentMask = fighters->opponentMask = fighters->lineOfSightMask = 0;
    }
    int32_t CountCues(uint32_t cue) const {
        int32_t n = 0;
        for (const PlayedCue& c : g_playerTestCues) n += c.cue == cue ? 1 : 0;
        return n;
    }
    // Gives each aura kind its own particles (body slot n of kind k is effect kAuraParticleBase + 100 k + n,
    // the start particle + 10, the finish particle + 20) with their bodies in the particle manager, so that
    // what a fighter's aura calls lit can be read off its particle aura module. The kinds' previous rows are
    // put back after the test.
    static constexpr int32_t kAuraParticleBase = 96000000;
    void LightAuraKinds(std::initializer_list<int32_t> kinds) {
        for (int32_t kind : kinds) {
            SavedAuraKind saved{kind, false, {}};
            if (const ParticleAuraKind* old = GetParticleAuraKind(kind)) saved = {kind, true, *old};
            savedAuraKinds.push_back(saved);
            ParticleAuraKind row;
            const int32_t base = kAuraParticleBase + 100 * kind;
            for (int32_t s = 0; s < 6; ++s) row.bodyIds[s] = base + s;
            row.startId = base + 10;
            row.finishId = base + 20;
            SetParticleAuraKind(kind, &row);
            zelk_test::add_ptc_bodies(*ptc, {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 10,
                                             base + 20});
        }
    }
    // The kind of the particle at a set's slot 0 of the human's particle aura; -1 when it holds none.
    static int32_t AuraParticleKind(Human* h, HumanAuraEffect::Set set) {
        HumanAuraEffect* aura = FindHumanParticleAura(h);
        CPtcInstance* p = aura != nullptr ? aura->links[set][0].get() : nullptr;
        return p != nullptr ? (int32_t(p->m_effectId) - kAuraParticleBase) / 100 : -1;
    }
    // The kind whose body particles glow on the human (-1 none, or only ones dying out).
    static int32_t ShownAuraKind(Human* h) {
        HumanAuraEffect* aura = FindHumanParticleAura(h);
        if (aura == nullptr || !aura->HasBodyParticle() || aura->links[HumanAuraEffect::kBody][0]->HasStoppedEmitting())
            return -1;
        return AuraParticleKind(h, HumanAuraEffect::kBody);
    }
    // Body particles that have stopped emitting and are dying out.
    static bool AuraDyingOut(Human* h) {
        HumanAuraEffect* aura = FindHumanParticleAura(h);
        return aura != nullptr && aura->HasBodyParticle() && aura->links[HumanAuraEffect::kBody][0]->HasStoppedEmitting();
    }

    struct SavedAuraKind {
        int32_t kind;
        bool had;
        ParticleAuraKind row;
    };
    std::vector<SavedAuraKind> savedAuraKinds;
    CActionManager* savedActionManager = nullptr;
    std::unique_ptr<CActionFighterManager> fighters;
    CActionManager* actions = nullptr;
    CActionPtcMan* ptc = nullptr;
    CActEffectEventPlay* events = nullptr;
    CEffectFileManager* effectFiles = nullptr;
    // A fresh effect-event action in place of the one the test used (whose end frees the event files), with
    // the player's events loaded: playing one begins it at once.
    void RenewEvents() {
        if (events != nullptr) events->DestroyNow();
        const std::string mep = zelk_test::write_effect_mep({zelk_test::effect_cmn_element(1007, 0.0f, 30.0f)});
        for (int32_t column : {19, 21, 22})
            effectFiles->StoreData(15, column, mep.data(), uint32_t(mep.size()), "event.mep", false);
        events = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
    }
    // The equipment and battle style live in the save data; only the tests that use them make it (the rest
    // of the player reads its stand-ins while there is none). It starts in the weapon style.
    zelk_test::LoadoutSave& Save() {
        if (save == nullptr) {
            save = std::make_unique<zelk_test::LoadoutSave>();
            save->SetStyle(0x2000);
        }
        return *save;
    }
    // Weapons that never wear out in the three weapon slots of protagonist 0, so every style can be drawn.
    void EquipUnbreakableWeapons() {
        for (int32_t slot = 0; slot < 3; ++slot) Save().Equip(slot, uint16_t(700 + slot), 0xFFFF, 0xFFFF, 0);
    }
    std::unique_ptr<zelk_test::LoadoutSave> save;
    FighterSoundSink previousSink = nullptr;
};

// One frame of the player in the order the manager runs it.
inline void PlayerFrame(Fighter& f) {
    f.BeginFrame();
    f.PushInputHistory();
    f.UpdateThink();
    f.UpdateStateChange();
    f.UpdateState();
    f.RegenerateHealth();
}

}  // namespace player_test
