// A live game data record and story state for the completion rows, with the row texts bound to short
// markers of the test's own so a line can be compared whole. Everything is put back on destruction.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/written_story_state.h"

namespace zelk_test {

// Derived tests write raw values with the Put functions and then call Fill or a completion
// routine. A derived SetUp calls this one first and a derived TearDown calls this one last, so the
// record and texts outlive whatever the test adds.
class MinigameRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_language = GetLanguageIndex();
        SetLanguageIndex(0);
        m_save = new CSaveData();
        m_previousSave = g_pSaveData;
        g_pSaveData = m_save;
        ScenarioStateDesc desc = plain_story_state();
        // The range goes below zero so that a test can store a negative count, such as -2.
        desc.counters.push_back({"SHOGI", -32768, 32767});
        for (int n = 0; n < 32; ++n) desc.namedCounters.push_back({0, 0});
        m_story = write_scenario_state(desc);
        // The state keeps pointing into m_story, so the vector must not be resized or freed while
        // the state is alive.
        ASSERT_NE(CScenarioState::CreateFromImage(m_story.data(), uint32_t(m_story.size())), nullptr);
        Bind(&ScoreUnitTexts[0], "pt");
        Bind(&ScoreUnitTexts[1], "ch");
        Bind(&ScoreUnitTexts[2], "x");
        Bind(&LevelCaptionText, "LV");
        Bind(&PointsAbbrevText, "pts");
        Bind(&NotTriedText, "NOTPLAYED");
        Bind(&CompletionRowTexts[1], "WON");
        Bind(&CompletionRowTexts[3], "NOTWON");
        Bind(&CompletionRowTexts[5], "NOGOLF");
        Bind(&WonStateText, "BEATEN");
        Bind(&NotWonStateText, "UNBEATEN");
        Bind(&UnknownFishText, "?FISH");
        Bind(&UnknownChickText, "?PRIZE");
        Bind(&FishRecordFormatText, "%s %dcm by %s");
        for (int i = 0; i < 4; ++i) Bind(&ActivityRatingTexts[i], kRanks[i]);
        for (int i = 0; i < 6; ++i) Bind(&KaraokeRankTitleTexts[i], kSongRanks[i]);
        for (int i = 0; i < 4; ++i) Bind(&ProtagonistFullNameTexts[i], kPeople[i]);
        for (int i = 0; i < 18; ++i) Bind(&FishNameTexts[i], "FISH");
        for (int i = 0; i < 23; ++i) Bind(&ChickNameTexts[i], "PRIZE");
        // The page is made last, when the save data, story state and texts are all in place.
        m_page = std::make_unique<CPauseCompleteMinigame>();
    }
    void TearDown() override {
        m_page.reset();
        // Slots are restored in reverse, so one bound twice ends up with the text it had first.
        for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it) *it->first = it->second;
        // The state is destroyed only if it still uses this fixture's image; one that a test put
        // in its place is left alone.
        if (CScenarioState* s = CScenarioState::Get(); s != nullptr && s->data == m_story.data()) CScenarioState::Destroy();
        // The global pointer is moved back before the record is deleted, so it never points to
        // freed memory.
        g_pSaveData = m_previousSave;
        delete m_save;
        SetLanguageIndex(m_language);
    }

    // Offsets count bytes from the start of the record, and the caller keeps the whole value
    // inside it. Copying the bytes also works at offsets that are not aligned.
    void Put32(uint32_t at, uint32_t v) { std::memcpy(m_save->Record() + at, &v, 4); }
    void Put16(uint32_t at, uint16_t v) { std::memcpy(m_save->Record() + at, &v, 2); }
    void Put8(uint32_t at, uint8_t v) { m_save->Record()[at] = v; }
    uint32_t Get32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, m_save->Record() + at, 4);
        return v;
    }
    void SetNamed(int32_t n) { CScenarioState::SetNamedFlag(n, 1); }
    void SetShogi(int32_t v) { CScenarioState::SetCounter(0, v); }

    // Fills row `row` for `line` on the page, its row state and texts cleared first.
    CPauseCompleteMinigame& Fill(int32_t row, int32_t line = 0) {
        // Without this clearing, text or counts from an earlier fill could pass for the result of
        // this one.
        m_page->SetRowText(0, "", "", "");
        m_page->SetRowState(0, 0, 0, 0, 0, nullptr);
        m_page->FillRow(row, line);
        return *m_page;
    }

    // Each marker ends in its index, so a compared line shows which table entry was picked.
    static constexpr const char* kRanks[4] = {"R0", "R1", "R2", "R3"};
    static constexpr const char* kSongRanks[6] = {"S0", "S1", "S2", "S3", "S4", "S5"};
    static constexpr const char* kPeople[4] = {"P0", "P1", "P2", "P3"};

private:
    void Bind(const char** slot, const char* text) {
        // The old pointer has to be saved before the slot is overwritten, as TearDown has no other
        // source for it.
        m_bound.emplace_back(slot, *slot);
        *slot = text;
    }
    int m_language = 3;
    CSaveData* m_save = nullptr;
    CSaveData* m_previousSave = nullptr;
    std::vector<uint8_t> m_story;
    std::vector<std::pair<const char**, const char*>> m_bound;
    std::unique_ptr<CPauseCompleteMinigame> m_page;
};

}  // namespace zelk_test
