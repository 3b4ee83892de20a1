#include "src/minigame/18BattingCenter/batting_pitcher.h"

#include <new>

#include "src/minigame/18BattingCenter/batting_film_screen.h"
#include "src/minigame/18BattingCenter/batting_pitcher_character.h"
#include "src/minigame/18BattingCenter/batting_sound.h"

MGBattingPitcherMovie* MGBattingPitcherMovie::Create(const MGBattingPlacement& placement) {
    auto* pitcher = new (std::nothrow) MGBattingPitcherMovie();
    if (pitcher == nullptr) return nullptr;
    pitcher->placement = placement;
    pitcher->film = new (std::nothrow) MGBattingFilmScreen();
    if (pitcher->film == nullptr) {
        delete pitcher;
        return nullptr;
    }
    pitcher->sequence = 1;
    return pitcher;
}

MGBattingPitcherMovie::~MGBattingPitcherMovie() { delete film; }

bool MGBattingPitcherMovie::StartPitch() {
    flags = (flags & ~2u) | 1u;
    return true;
}

void MGBattingPitcherMovie::Update(float step) {
    film->Update(step);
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
        if (!film->ShowsFrame()) return;
        sequence = 5;
    }
    if (sequence == 5) {
        // A film that has stopped showing pictures lets the ball go at once.
        if (film->ShowsFrame() && film->Frame() < film->releaseFrame) return;
        flags |= 2u;
        sequence = 6;
    }
    if (sequence == 6) {
        if (film->IsStopped()) sequence = 1;
    }
}

MGBattingVec MGBattingPitcherMovie::GetReleasePoint() {
    const float local[3] = {-0.5f, 0.5f, 0.0f};
    float out[3];
    for (int32_t c = 0; c < 3; ++c)
        out[c] = placement.origin[c] + local[0] * placement.axes[0][c] + local[1] * placement.axes[1][c] +
                 local[2] * placement.axes[2][c];
    return {out[0], out[1], out[2], 1.0f};
}

MGBattingPitcherHuman* MGBattingPitcherHuman::Create(const MGBattingPlacement&) {
    auto* pitcher = new (std::nothrow) MGBattingPitcherHuman();
    if (pitcher == nullptr) return nullptr;
    pitcher->character = new (std::nothrow) MGBattingPitcherCharacter();
    if (pitcher->character == nullptr) {
        delete pitcher;
        return nullptr;
    }
    pitcher->character->PlayMotion(kStanceMotion, 12);
    return pitcher;
}

MGBattingPitcherHuman::~MGBattingPitcherHuman() { delete character; }

bool MGBattingPitcherHuman::StartPitch() {
    character->PlayMotion(kPitchMotion, 12);
    character->OnPitchStart();
    windUp = 1;
    return true;
}

void MGBattingPitcherHuman::Update(float step) {
    character->Update(step);
    if (windUp != 0 && character->motion == kPitchMotion && character->frame > 111.0f) {
        windUp = 0;
        if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueRelease, character->hand);
    }
}

bool MGBattingPitcherHuman::IsReleased() {
    return !(!character->finished && character->motion == kPitchMotion && character->frame < 121.0f);
}

MGBattingVec MGBattingPitcherHuman::GetReleasePoint() { return character->hand; }

void MGBattingPitcherHuman::AfterRelease() { character->FinishThrow(); }
