/*
 * Writes one valid and one malformed movie to disk and steps three players side by side, to show
 * that the started sound core alone connects the movie kit to the file layer.
 */
#include <gtest/gtest.h>

#include "platform/sound/movie_kit.h"
#include "src/sofdec_player/sofdec_player.h"
#include "tests/support/movie_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

class MovieFileSourceTest : public zelk_test::SoundCoreTest {};

TEST_F(MovieFileSourceTest, TheStartedSoundCoreLetsTheKitReadMoviesThroughTheFileLayer) {
    dir_.write("data/mvusm/x.usm", zelk_test::write_test_movie({16, 8, 60000, 2}));
    dir_.write("data/mvusm/bad.usm", "MOVI but not a movie");
    CSofdecPlayer found("data/mvusm/x.usm", 0, 0, 1.0f, 0, 0, 0);
    CSofdecPlayer bad("data/mvusm/bad.usm", 0, 0, 1.0f, 0, 0, 0);
    CSofdecPlayer missing("data/mvusm/none.usm", 0, 0, 1.0f, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        found.Update();
        bad.Update();
        missing.Update();
        MovieKitStep();
    }
    EXPECT_EQ(found.GetState(), kSofdecStatePrepared);
    // A failed movie has no player state of its own: the player stays at the header and the error
    // shows in the kit's status.
    EXPECT_EQ(bad.GetState(), kSofdecStateHeader);
    EXPECT_EQ(plat::sound::movie_get_status(bad.GetKitPlayer()), plat::sound::kMovieError);
    EXPECT_EQ(missing.GetState(), kSofdecStateHeader);
}

}  // namespace
