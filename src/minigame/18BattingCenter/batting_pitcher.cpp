/*
 * Carries a pitch from request to release for two kinds of pitcher behind one interface: a film
 * shown on a screen mesh, and an animated character. StartPitch arms a pitch, Update moves it on,
 * IsReleased tells when the ball may leave and GetReleasePoint where it starts. The film pitcher
 * walks a numbered sequence driven by the state of its film, while the character takes its timing
 * from the frame of its throwing motion. Each Create gives back null rather than a pitcher that
 * lacks its film or character, so the other methods use those without checking.
 */
#include "src/minigame/18BattingCenter/batting_pitcher.h"

#include <new>

#include "engine/gs/texture_handle.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_human_manager.h"
#include "src/util/collision_query.h"
#include "src/minigame/18BattingCenter/batting_mesh_draw.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include <cstring>
#include "src/minigame/18BattingCenter/batting_sound.h"

MGBattingPitcherMovie* MGBattingPitcherMovie::Create(const MGBattingPlacement& placement) {
    auto* pitcher = new (std::nothrow) MGBattingPitcherMovie();
    if (pitcher == nullptr) return nullptr;
    pitcher->placement = placement;
    pitcher->film = MGBattingFilmScreen::Create(GetPitchClipA(g_Batting.course));
    if (pitcher->film == nullptr) {
        delete pitcher;
        return nullptr;
    }
    pitcher->sequence = 1;
    // Mesh and texture list are optional: without them the draw calls return early, yet the pitch
    // still runs on the film alone.
    if (g_Batting.resource != nullptr) {
        pitcher->screenRemap = g_Batting.resource->TextureRemap(105);
        pitcher->screen = g_Batting.resource->StageMesh(105);
    }
    return pitcher;
}

namespace {

// The machine's placement as a world matrix (row vectors, the origin in the last row).
void BattingPlacementMatrix(const MGBattingPlacement& at, float world[16]) {
    // Axis a fills world[4a] to world[4a + 2], so axis 1 lands in 4, 5 and 6, and the origin in
    // 12, 13 and 14. The fourth column becomes 0, 0, 0, 1.
    for (int32_t a = 0; a < 3; ++a) {
        for (int32_t c = 0; c < 3; ++c) world[a * 4 + c] = at.axes[a][c];
        world[a * 4 + 3] = 0.0f;
    }
    for (int32_t c = 0; c < 3; ++c) world[12 + c] = at.origin[c];
    world[15] = 1.0f;
}

}  // namespace

// Has to run before the screen is drawn, since it writes the film's current texture into the list
// the mesh draws with. With no film texture to show, the entry keeps what it had.
void MGBattingPitcherMovie::PrepareDraw() {
    if (screenRemap == nullptr || film == nullptr) return;
    float rect[4];
    const int32_t texture = film->Texture(rect);
    if (texture == kBattingNoFilmTexture || texture < 0) return;
    // The film fills the screen: clamped, so its edges do not wrap into the other half of the frame.
    vqd::gs_set_texture_address(texture, kBattingFilmClamp, -1, -1);
    screenRemap->SetRenderTexture(0, texture);
}

void MGBattingPitcherMovie::DrawOpaque() {
    if (screen == nullptr) return;
    float world[16];
    BattingPlacementMatrix(placement, world);
    BattingDrawLitMesh(screen, world, placement.origin, false);
}

// The screen takes the cage's shadow like the rest of the stage.
void MGBattingPitcherMovie::Draw() {
    if (screen == nullptr) return;
    float world[16];
    BattingPlacementMatrix(placement, world);
    BattingDrawLitMesh(screen, world, placement.origin, true);
}

// The screen's glow: its additive and translucent parts.
void MGBattingPitcherMovie::DrawExtra() {
    if (screen == nullptr) return;
    float world[16];
    BattingPlacementMatrix(placement, world);
    BattingDrawGlowMesh(screen, world);
}

MGBattingPitcherMovie::~MGBattingPitcherMovie() { delete film; }

bool MGBattingPitcherMovie::StartPitch() {
    // Dropping bit 2 makes IsReleased false at once, before the next Update. Bit 1 is the request,
    // which Update reads only in step 1, so one made during a running pitch waits until the
    // sequence is back there.
    flags = (flags & ~2u) | 1u;
    return true;
}

// Steps: 1 waits for a request, 2 for the film to start, 3 for it to play, 4 for its first
// picture, 5 for the release frame, 6 for the film to stop. Steps 3 to 6 can pass in a single
// call; step 2 always returns, so the film is updated again before step 3 looks at it.
void MGBattingPitcherMovie::Update(float) {
    film->Update();
    if (sequence == 1) {
        if ((flags & 1u) == 0) return;
        flags = 0;
        sequence = 2;
    }
    if (sequence == 2) {
        if (film->IsFree() && film->Start()) sequence = 3;
        return;
    }
    if (sequence == 3) {
        if (!film->IsReadyAndPlaying()) return;
        if (g_Batting.sound != nullptr) {
            const MGBattingVec origin{placement.origin[0], placement.origin[1], placement.origin[2], 1.0f};
            g_Batting.sound->PlayCue(kBattingCueMachine, origin);
        }
        sequence = 4;
    }
    if (sequence == 4) {
        // A failed film also moves on; showing no picture, it then releases the ball in step 5
        // instead of holding the game here.
        if (!film->ShowsFrame() && !film->HasFailed()) return;
        sequence = 5;
    }
    if (sequence == 5) {
        // A film that has stopped showing pictures lets the ball go at once.
        if (film->ShowsFrame() && film->Frame() < film->ReleaseFrame()) return;
        flags |= 2u;
        sequence = 6;
    }
    if (sequence == 6) {
        if (film->IsStopped()) sequence = 1;
    }
}

MGBattingVec MGBattingPitcherMovie::GetReleasePoint() {
    // Half a unit back along the first axis and half a unit up the second. With unit axes and the
    // origin at (10, 0, 5) the ball starts at (9.5, 0.5, 5).
    const float local[3] = {-0.5f, 0.5f, 0.0f};
    float out[3];
    for (int32_t c = 0; c < 3; ++c)
        out[c] = placement.origin[c] + local[0] * placement.axes[0][c] + local[1] * placement.axes[1][c] +
                 local[2] * placement.axes[2][c];
    return {out[0], out[1], out[2], 1.0f};
}

MGBattingPitcherHuman* MGBattingPitcherHuman::Create(const MGBattingPlacement& placement) {
    if (g_Batting.humans == nullptr) return nullptr;
    MGBattingHumanDesc desc;
    desc.modelName = kBattingPitcherModel;
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t c = 0; c < 4; ++c) desc.transform[a][c] = placement.axes[a][c];
    // The character stands on the ground below the point 2 m ahead of the machine along its third axis.
    const Brix::vec4 from{placement.origin[0] + 2.0f * placement.axes[2][0], placement.origin[1] + 2.0f * placement.axes[2][1],
                          placement.origin[2] + 2.0f * placement.axes[2][2], 1.0f};
    // The ground is looked for up to 100 units straight down from that point.
    const Brix::vec4 to{from.x, from.y - 100.0f, from.z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 ground = CheckLineCollision(&hit, from, to, 0xffffu, nullptr);
    desc.transform[3][0] = ground.x;
    desc.transform[3][1] = ground.y;
    desc.transform[3][2] = ground.z;
    desc.transform[3][3] = 1.0f;
    auto* pitcher = new (std::nothrow) MGBattingPitcherHuman();
    if (pitcher == nullptr) return nullptr;
    pitcher->character = g_Batting.humans->AddPitcher(desc);
    if (pitcher->character == nullptr) {
        delete pitcher;
        return nullptr;
    }
    pitcher->character->PlayMotionNow(kStanceMotion);
    return pitcher;
}

MGBattingPitcherHuman::~MGBattingPitcherHuman() {
    // The pitcher owns the character, although the human manager made it.
    delete character;
    character = nullptr;
}

bool MGBattingPitcherHuman::StartPitch() {
    character->PlayMotionNow(kPitchMotion);
    // The character holds the next ball from the start of its wind-up.
    character->TakeBall();
    // Arms the ball-in-hand cue for this pitch; Update disarms it when the cue is due, so it
    // sounds at most once per throw.
    windUp = 1;
    return true;
}

void MGBattingPitcherHuman::Update(float) {
    if (windUp != 0 && character->GetMotionId() == kPitchMotion && character->GetMotionFrame() > 111.0f) {
        windUp = 0;
        if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueBallInHand, character->GetHandPoint());
    }
}

bool MGBattingPitcherHuman::IsReleased() {
    // Only a throw still running before frame 121 holds the ball back. A finished motion or a
    // different one counts as released, so an interrupted throw cannot stall the game, and the
    // answer means something only after StartPitch.
    const bool unfinished = !character->IsMotionDone();
    return !(unfinished && character->GetMotionId() == kPitchMotion && character->GetMotionFrame() < 121.0f);
}

MGBattingVec MGBattingPitcherHuman::GetReleasePoint() { return character->GetHandPoint(); }

// The throw goes on to its end; the pitched ball has left the hand.
void MGBattingPitcherHuman::AfterRelease() { character->DropBall(); }
