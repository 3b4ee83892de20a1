// The batting films on the headless movie kit: an action manager for the movie action, the kit reset with
// movies served from memory by path, and frames that run the movie action and the kit clock together.
// Held by a fixture as a member; restores what it changed when it goes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/movie_kit.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/sofdec_player/sofdec_player.h"
#include "tests/support/movie_writer.h"

namespace batting_test {

class BattingFilmKit {
public:
    BattingFilmKit() {
        plat::sound::control().reset();
        Files().clear();
        plat::sound::set_movie_file_source(&ReadFile, nullptr);
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
    }
    ~BattingFilmKit() {
        manager.DestroyAll();
        g_pActionManager = savedManager;
        Files().clear();
        plat::sound::control().reset();
    }
    BattingFilmKit(const BattingFilmKit&) = delete;
    BattingFilmKit& operator=(const BattingFilmKit&) = delete;

    // A film of the clip table, `frames` long at 60 frames a second.
    static void AddFilm(const char* name, uint32_t frames = 300) {
        Files()[std::string("data/mvusm/") + name + ".usm"] = zelk_test::write_test_movie({16, 8, 60000, frames});
    }
    static CActionMovie* Movie() { return MGBattingFilmPlayer::Movie(); }
    // One game frame of the movie: the movie action's update, then a 60th of a second on the kit clock.
    void Frame() {
        if (CActionMovie* m = Movie()) m->Update();
        ++manager.m_totalFrameCounter;
        plat::sound::control().advance_frames(1);
    }
    // Frames (at most `limit`) until the movie's frame has reached `frame`; the film player starts a
    // prepared movie on its way, as the board's pass does once a frame.
    void RunFilmTo(int32_t frame, int limit = 600) {
        for (int i = 0; i < limit && GetFilmFrame() < frame; ++i) {
            CopyFilmFrame();
            Frame();
        }
    }

    CActionManager manager;
    CActionManager* savedManager = nullptr;

private:
    static std::map<std::string, std::string>& Files() {
        static std::map<std::string, std::string> files;
        return files;
    }
    static bool ReadFile(const char* path, std::vector<uint8_t>* out, void*) {
        const auto it = Files().find(path);
        if (it == Files().end()) return false;
        out->assign(it->second.begin(), it->second.end());
        return true;
    }
};

}  // namespace batting_test
