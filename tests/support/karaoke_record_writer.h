// Writes the karaoke record block of the game data (23 words in the machine's order): a song word per song
// (times sung, last and best score), the ten ranking rows (context, song, score) and the flashback mask.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace zelk_test {

struct KaraokeRecordSpec {
    struct Song {
        uint32_t times = 0, last = 0, best = 0;
    };
    struct Row {
        uint8_t context = 0, song = 0;
        uint16_t score = 0;
    };
    Song songs[11];
    Row ranking[10];
    uint32_t flashbackMask = 0;
};

inline std::vector<uint8_t> write_karaoke_record(const KaraokeRecordSpec& spec) {
    std::vector<uint8_t> block(23 * 4, 0);
    for (int s = 0; s < 11; ++s) {
        const uint32_t word = (spec.songs[s].times & 0xFFu) | (spec.songs[s].last & 0xFFFu) << 8 | spec.songs[s].best << 20;
        std::memcpy(block.data() + 4 * (1 + s), &word, 4);
    }
    for (int r = 0; r < 10; ++r) {
        uint8_t* row = block.data() + 4 * (12 + r);
        row[0] = spec.ranking[r].context;
        row[1] = spec.ranking[r].song;
        std::memcpy(row + 2, &spec.ranking[r].score, 2);
    }
    std::memcpy(block.data() + 4 * 22, &spec.flashbackMask, 4);
    return block;
}

}  // namespace zelk_test
