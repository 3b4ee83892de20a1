#include <cstdint>
#include <functional>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_texture.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/motion/motion_manager.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "tests/e2e/minigame_fields.h"
#include "tests/support/boot_data_minigames_karaoke.h"

namespace e2e {

// The karaoke room: the game's state and the one it asked for, the song and its score, the grades, the gauge;
// and, from the game data, the song word (times sung, last and best score) of every song sung and the
// ranking's first row.
void PutKaraokeFields(const std::function<void(const char*, int64_t)>& put) {
    using namespace mng_karaoke;
    if (auto* room = dynamic_cast<CActionMini06Karaoke*>(GetActionById(kKaraokeActionId)); room != nullptr && room->game != nullptr) {
        const MiniGameKaraoke& g = *room->game;
        put("karaoke.state", g.current);
        put("karaoke.requested", g.requested);
        put("karaoke.step", g.stateStep);
        put("karaoke.context", int64_t(g.context));
        put("karaoke.song", int64_t(g.songIndex));
        put("karaoke.lines", int64_t(g.lineCount));
        int64_t pictures = 0;  // the lines whose lyric picture has loaded into a texture
        for (uint64_t i = 0; i < g.lineCount; ++i)
            if (g.lines[i] != nullptr && g.lines[i]->picture != nullptr && g.lines[i]->picture->loaded && g.lines[i]->picture->texture != -1) ++pictures;
        put("karaoke.pictures", pictures);
        put("karaoke.notes", int64_t(g.noteCount));
        put("karaoke.score_milli", int64_t(g.score * 1000.0f));
        put("karaoke.final", g.finalScore);
        put("karaoke.gauge", g.gauge);
        put("karaoke.songTime_ms", int64_t(g.songTime));
        put("karaoke.great", g.gradeCounts[0]);
        put("karaoke.good", g.gradeCounts[1]);
        put("karaoke.fair", g.gradeCounts[2]);
        put("karaoke.miss", g.gradeCounts[3]);
        put("karaoke.ranked", g.rankingPosition);
        put("karaoke.menuOpen", g.window != nullptr ? 1 : 0);
        put("karaoke.menuChoice", g.window != nullptr ? g.window->choice : -1);
        put("karaoke.songList", g.musicSelect != nullptr ? 1 : 0);
        // The select-button menu, which covers the room while it is up.
        if (const auto* select = dynamic_cast<const CActionSelectPause*>(GetActionById(102)))
            put("karaoke.selectMenu", select->m_state == CActionSelectPause::kMenuUp ? 1 : 0);
        // What the room waits for before it places anyone.
        put("karaoke.layoutsBuilt", (g.layoutMain != nullptr && g.layoutMain->IsBuilt() ? 1 : 0) + (g.layoutWindow != nullptr && g.layoutWindow->IsBuilt() ? 2 : 0));
        put("karaoke.talkReady", g.TalkLayerReady() ? 1 : 0);
        put("karaoke.player", g_pEntityManager != nullptr && g_pEntityManager->FindById(g.playerModel) != nullptr ? 1 : 0);
        put("karaoke.ambienceOn", KaraokeSound().IsStreamStarted(g.ambienceStream) ? 1 : 0);
        put("karaoke.roomSheetIn", g.roomSheets[kKaraokeRoomSheetAwaited] == 0 || KaraokeSound().IsSheetLoaded(g.roomSheets[kKaraokeRoomSheetAwaited]) ? 1 : 0);
        if (const MotionManager* motions = MotionManager::Get()) put("karaoke.motionsIdle", motions->IsIdle() ? 1 : 0);
    }
    if (const uint8_t* block = KaraokeRecordBlock()) {
        int64_t sung = 0;
        for (int32_t song = 0; song < kKaraokeSongCount; ++song)
            if ((KaraokeSongWord(block, song) & 0xFFu) != 0) sung |= int64_t(1) << song;
        put("karaoke.sungMask", sung);
        // The song word of the tree's song: times sung and best score.
        const uint32_t word = KaraokeSongWord(block, zelk_test::kKaraokeTreeSong);
        put("karaoke.songTimes", word & 0xFFu);
        put("karaoke.songBest", word >> 20);
        // The ranking row the last song took, as the game data holds it.
        if (const auto* room = dynamic_cast<CActionMini06Karaoke*>(GetActionById(kKaraokeActionId)); room != nullptr && room->game != nullptr && room->game->rankingPosition >= 0) {
            const KaraokeRankingRow row = KaraokeRankingAt(block, room->game->rankingPosition);
            put("karaoke.rankedScore", row.score);
            put("karaoke.rankedSong", row.song);
        }
    }
}

}  // namespace e2e
