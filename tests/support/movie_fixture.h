// A reset sound and movie kit for one test, with movies served from memory by path, a manual kit clock and
// the sound volumes at full. Header-only: only tests that link the movie player use it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/movie_kit.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/sofdec_player/sofdec_player.h"
#include "tests/support/movie_writer.h"

namespace zelk_test {

class MovieKitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::sound::control().reset();
        Files().clear();
        plat::sound::set_movie_file_source(&ReadFile, nullptr);
        snd_cue::Core().volumes.stream[1] = 1.0f;
        snd_cue::Core().volumes.factorB = 1.0f;
        snd_stream::SetMasterVolume(100);
    }
    void TearDown() override {
        plat::sound::control().reset();
        snd_cue::Core().volumes.stream[1] = 0.0f;
        snd_cue::Core().volumes.factorB = 0.0f;
    }

    static std::map<std::string, std::string>& Files() {
        static std::map<std::string, std::string> files;
        return files;
    }
    static void AddMovie(const std::string& path, const TestMovie& movie) { Files()[path] = write_test_movie(movie); }

    // One game frame of the kit: its step, then a 60th of a second on its clock.
    static void KitFrame() {
        plat::sound::movie_sync_pass();
        plat::sound::movie_execute_pass();
        plat::sound::control().advance_frames(1);
    }

private:
    static bool ReadFile(const char* path, std::vector<uint8_t>* out, void*) {
        const auto it = Files().find(path);
        if (it == Files().end()) return false;
        out->assign(it->second.begin(), it->second.end());
        return true;
    }
};

}  // namespace zelk_test
