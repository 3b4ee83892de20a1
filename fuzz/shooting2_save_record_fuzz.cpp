// Feeds arbitrary bytes to the second gallery's 536-byte ranking record inside a game data image, as a
// save slot would hold it, then validates it, enters a run, builds the ranking screen's rows from it and
// reads every field back.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/minigame/31Shooting2/shooting2_ranking.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"
#include "src/save_data/save_data.h"

namespace {
volatile uint32_t g_shooting2Sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using MGShooting::MGShooting2SaveRecord;
    static CSaveData* save = new CSaveData;
    g_pSaveData = save;
    uint8_t* r = MGShooting2SaveRecord::Get();
    std::memset(r, 0, MGShooting2SaveRecord::kSize);
    std::memcpy(r, data, size < MGShooting2SaveRecord::kSize ? size : MGShooting2SaveRecord::kSize);
    // Half of the inputs keep their validity word, so that stored rankings are read as they are.
    if (size > MGShooting2SaveRecord::kSize && (data[MGShooting2SaveRecord::kSize] & 1u) != 0) r[0] = 1, r[1] = r[2] = r[3] = 0;
    MGShooting2SaveRecord::Validate();
    MGShooting::MGShooting2Score score;
    for (uint32_t d = 0; d < 2; ++d)
        if (size > MGShooting2SaveRecord::kSize + 4 + 4 * d)
            std::memcpy(&score.m_digit[d], data + MGShooting2SaveRecord::kSize + 1 + 4 * d, 4);
    MGShooting::MGShooting2RankEntry run;
    MGShooting2SaveRecord::MakeEntry(run, int32_t(MGShooting2SaveRecord::GetHighestLevel()), score, 1);
    const uint32_t place = MGShooting2SaveRecord::FindPlace(run.score);
    MGShooting2SaveRecord::InsertEntry(place, run);
    MGShooting2SaveRecord::NoteBestPlace(place);
    MGShooting2SaveRecord::NoteLevel(MGShooting2SaveRecord::GetHighestLevel() + 1u);
    MGShooting2SaveRecord::CountPlay();
    MGShooting::MGShooting2RankSnapshot snapshot;
    snapshot.place = int32_t(place);
    for (uint32_t i = 0; i < 32; ++i) snapshot.entries[i] = MGShooting2SaveRecord::ReadEntry(i);
    snapshot.entries[32] = run;
    auto screen = std::make_unique<MGShooting::MGShooting2Ranking>();
    screen->SetUp(snapshot);
    for (uint32_t i = 0; i <= 33; ++i) {
        const uint8_t* e = MGShooting2SaveRecord::GetEntry(i);
        char text[32];
        snapshot.entries[i < 33 ? i : 32].score.ToText(text);
        g_shooting2Sink = g_shooting2Sink + (e != nullptr ? e[0] : 0u) + uint32_t(text[0]);
    }
    g_shooting2Sink = g_shooting2Sink + MGShooting2SaveRecord::GetBestPlace() + MGShooting2SaveRecord::GetPlayCount() +
                      uint32_t(screen->m_levelWidth) + uint32_t(screen->m_scoreWidth);
    return 0;
}
