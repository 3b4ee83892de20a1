// A saved game, an action manager and the arena state put back afterwards, for the dojo tests; and a way to
// hand table bytes to a loader as the file manager would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_tougijyo.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/drawn_quads.h"

namespace zelk_test {

inline void DeliverTable(CFileTougijyoTable& t, std::string& bytes) {
    t.externalBuffer = true;
    t.buffer = bytes.data();
    t.size = uint32_t(bytes.size());
    t.result = 1;
    t.loaded = true;
    t.OnLoaded(t.size, 1, 0);
}
// The scroll-bar pieces a draw used: the six dojo pieces (74, 76, 75, 71, 73, 72) get the textures 300-305 in
// a sprite manager of their own; the result is the sorted textures of those among the quads drawn.
inline std::vector<int32_t> ScrollBarPieceTextures(const std::function<void()>& draw) {
    CSpriteManager sprites;
    CSpriteManager* const saved = g_pSpriteManager;
    g_pSpriteManager = &sprites;
    const uint32_t pieces[6] = {74, 76, 75, 71, 73, 72};
    for (int32_t i = 0; i < 6; ++i) sprites.SetTexture(pieces[i], 300 + i);
    std::vector<int32_t> textures;
    {
        ScopedBatchList batch;
        draw();
        for (const DrawnQuad& q : batched_quads())
            if (q.texture >= 300 && q.texture < 306) textures.push_back(q.texture);
    }
    g_pSpriteManager = saved;
    std::sort(textures.begin(), textures.end());
    return textures;
}
inline const std::vector<int32_t> kScrollBarPieceTextures = {300, 301, 302, 303, 304, 305};

// A load that completed without data.
inline void FailLoad(CFileBase& f) {
    f.result = 0;
    f.loaded = true;
}

}  // namespace zelk_test

class DojoTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        savedManager = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedTraining = GetFighterTrainingState();
        savedBlock = ArenaTrainedBlock;
        std::memcpy(savedThresholds, ArenaTrainedThresholds, sizeof savedThresholds);
        std::memcpy(savedOpponents, ArenaOpponents, sizeof savedOpponents);
        std::memcpy(savedKinds, ArenaOpponentKinds, sizeof savedKinds);
        std::memcpy(savedHp, ArenaOpponentHp, sizeof savedHp);
        std::memcpy(savedNames, ArenaOpponentNames, sizeof savedNames);
        savedSpecial = ArenaDiscipleSpecialMove;
        for (int32_t n : {880, 881, 882, 883, 884, 1402, 1403, 1404, 1405, 1406}) touchedFlags.push_back(n);
        for (int32_t n = 1205; n <= 1214; ++n) touchedFlags.push_back(n);
        for (int32_t n = 1300; n <= 1321; ++n) touchedFlags.push_back(n);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = savedManager;
        GetFighterTrainingState() = savedTraining;
        ArenaTrainedBlock = savedBlock;
        std::memcpy(ArenaTrainedThresholds, savedThresholds, sizeof savedThresholds);
        std::memcpy(ArenaOpponents, savedOpponents, sizeof savedOpponents);
        std::memcpy(ArenaOpponentKinds, savedKinds, sizeof savedKinds);
        std::memcpy(ArenaOpponentHp, savedHp, sizeof savedHp);
        std::memcpy(ArenaOpponentNames, savedNames, sizeof savedNames);
        ArenaDiscipleSpecialMove = savedSpecial;
        ArenaTest::TearDown();
    }
    FarmSaveBlock Block() { return GetFarmSaveBlock(); }
    uint8_t* Section() { return data->Section(43); }
    // Runs one frame's deferred destruction.
    void Flush() { manager->FlushDestroyQueue(); }

    CActionManager* manager = nullptr;
    CActionManager* savedManager = nullptr;
    FighterTrainingState savedTraining;
    ArenaTrainedFighter savedBlock;
    uint8_t savedThresholds[2] = {};
    uint8_t savedOpponents[3] = {};
    uint8_t savedKinds[2][3] = {};
    uint16_t savedHp[3] = {};
    char savedNames[3][kArenaOpponentNameBytes] = {};
    int32_t savedSpecial = 0;
};
