// Feeds arbitrary bytes to the mahjong table as the saved game data and the seats would: the first eight bytes
// are the saved rule selection, then each seat's words in turn: a tile byte drawn into a hand, a dead-wall word
// or a discard index. Every hand is then judged and scored. A read outside the table, a hang or a crash is a
// finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_wall.h"
#include "src/save_data/save_data.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile int32_t g_mahjongSink = 0;

std::vector<std::string> Seeds() {
    std::string rules("\x01\x00\x00\x01\x02\x00\x00\x00", 8);
    std::string hand;
    for (int32_t id : {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 37, 38, 40, 41}) hand += char(id);
    return {rules + hand, rules, std::string(8, '\xFF') + std::string(40, '\x87')};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* save = new CSaveData();
    g_pSaveData = save;
    MjTableReset();
    if (size >= 8) std::memcpy(save->Section(32) + 4, data, 8);
    MjRulesLoad();
    MjApplyRuleSettings();
    for (int32_t row = 0; row < 6; ++row) g_mahjongSink = g_mahjongSink + MjRuleSetting(g_MjTable.ruleOptions, row);
    for (size_t i = 8; i + 1 < size; i += 2) {
        const int32_t seat = data[i] & 3;
        const int32_t value = data[i + 1];
        MjSeatTiles& t = g_MjTable.seatTiles[seat];
        switch ((data[i] >> 2) & 3) {
            case 0:
                MjListPush(&t.hand, value);
                break;
            case 1:
                MjSetDeadWallTile(data[i] >> 4, value);
                break;
            case 2:
                MjHandToDiscards(&t, value & 0x1F, (value & 0x20) != 0);
                break;
            default:
                MjMeldPush(&t, value, 1 + (data[i] >> 6));
                break;
        }
    }
    for (int32_t seat = 0; seat < 4; ++seat) {
        MjSeatTiles& t = g_MjTable.seatTiles[seat];
        g_mahjongSink = g_mahjongSink + (MjIsReady(seat, &t) ? 1 : 0);
        g_mahjongSink = g_mahjongSink + (MjCanWinByDraw(seat, true) ? 1 : 0);
        g_mahjongSink = g_mahjongSink + (MjCanWinOnDiscard(seat, 5, true, false) ? 1 : 0);
        MjDecomposeStandard(seat, &t);
        g_mahjongSink = g_mahjongSink + MjEvaluateWin(seat & 1, 0) + MjComputeFu(seat, true);
        char line[32];
        g_mahjongSink = g_mahjongSink + MjFormatHanFu(line, MjHanCapped(false), 40, 8000) + int32_t(line[0]);
    }
    g_pSaveData = nullptr;
    return 0;
}
