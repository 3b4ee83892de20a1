/*
 * Turns the game's sound requests into cue and stream calls on a replaceable output object. Cues
 * and voices go out at once, while jingles are only flagged by the rules and played by the next
 * Update, which also fits the ambience volume to the time scale. The constructor registers the
 * object in g_Batting and picks the hit sounds for the current stage; the destructor stops the
 * ambience.
 */
#include "src/minigame/18BattingCenter/batting_sound.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {

constexpr int32_t kBattingCueCategory = 18;
constexpr uint32_t kBattingNoStream = 0xFFFFFFFFu;

// The cues of the batting hall (place 111) and of anywhere else.
struct BattingPlaceCues {
    int32_t place;
    int32_t count;
    uint32_t cues[4];
};
// The count keeps random picks off the unused fourth entry of the first list, which is 0.
constexpr BattingPlaceCues kBattingPlaces[2] = {
    {111, 3, {BattingCueId(665, 1), BattingCueId(665, 2), BattingCueId(665, 3)}},
    {-1, 4, {BattingCueId(665, 13), BattingCueId(665, 14), BattingCueId(665, 15), BattingCueId(665, 16)}},
};
constexpr uint32_t kBattingCommonCues[1] = {BattingCueId(665, 0)};

struct BattingLine {
    uint32_t cue;
    uint32_t situations;  // bit s: spoken in situation s
};
constexpr uint32_t Bit(int s) { return 1u << s; }

// Speakers 1-3 share the shape of their lines: sheet s, cues 0-9, and one line of situation 8 on sheet e.
struct BattingSpeaker {
    int32_t count;
    BattingLine lines[12];
};
// Situations 3, 4 and 5 have two lines each to choose from, the others one. Cues 6-9 do not follow
// the situation order: cue 6 is for situation 9, cue 8 for situation 6.
constexpr BattingSpeaker ProtagonistLines(uint32_t s, uint32_t e) {
    return {11,
            {{BattingCueId(s, 0), Bit(3)}, {BattingCueId(s, 1), Bit(3)}, {BattingCueId(s, 2), Bit(4)}, {BattingCueId(s, 3), Bit(4)},
             {BattingCueId(s, 4), Bit(5)}, {BattingCueId(s, 5), Bit(5)}, {BattingCueId(s, 6), Bit(9)}, {BattingCueId(s, 7), Bit(10)},
             {BattingCueId(s, 8), Bit(6)}, {BattingCueId(s, 9), Bit(7)}, {BattingCueId(e, 0), Bit(8)}}};
}
// Indexed by speaker number. Speaker 0 has a second line for situation 8; speaker 4 has lines for
// situations 4 and 5 only and stays silent in the rest.
constexpr BattingSpeaker kBattingSpeakers[kBattingSpeakerCount] = {
    {12,
     {{BattingCueId(151, 0), Bit(3)}, {BattingCueId(151, 1), Bit(3)}, {BattingCueId(151, 2), Bit(4)}, {BattingCueId(151, 3), Bit(4)},
      {BattingCueId(151, 4), Bit(5)}, {BattingCueId(151, 5), Bit(5)}, {BattingCueId(151, 6), Bit(9)}, {BattingCueId(151, 7), Bit(10)},
      {BattingCueId(151, 8), Bit(6)}, {BattingCueId(151, 9), Bit(7)}, {BattingCueId(1236, 0), Bit(8)}, {BattingCueId(1236, 1), Bit(8)}}},
    ProtagonistLines(1370, 1643),
    ProtagonistLines(1347, 1644),
    ProtagonistLines(1348, 1645),
    {7,
     {{BattingCueId(740, 0), Bit(4)}, {BattingCueId(740, 1), Bit(4)}, {BattingCueId(740, 2), Bit(4)}, {BattingCueId(740, 3), Bit(5)},
      {BattingCueId(740, 4), Bit(5)}, {BattingCueId(740, 5), Bit(5)}, {BattingCueId(740, 6), Bit(5)}}},
};

uint32_t PickPair(uint32_t a, uint32_t b) { return (Random15() & 1) != 0 ? b : a; }
// An empty list gives cue 0, which also avoids a modulo by zero.
uint32_t PickList(const uint32_t* cues, int32_t count) { return count > 0 ? cues[Random15() % count] : 0; }

}  // namespace

uint32_t MGBattingSoundOut::PlayCue(uint32_t cue) {
    uint32_t handle = 0;
    snd_cue::Play(cue, &handle, 0, kBattingCueCategory);
    return handle;
}

uint32_t MGBattingSoundOut::PlayCueAt(uint32_t cue, const MGBattingVec& at, int32_t* handle) {
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    uint32_t h = 0;
    snd_cue::PlayAtPosition(cue, p, &h, 0, kBattingCueCategory);
    // Written even when nothing played, so the caller then reads 0 and not an old handle.
    if (handle != nullptr) *handle = static_cast<int32_t>(h);
    return h;
}

uint32_t MGBattingSoundOut::StartStream(const char* path, bool aix) {
    return aix ? snd_stream::PlayAixFade(path, 30, 100, 1, 0, 0, 0) : snd_stream::PlayAdxFade(path, 30, 100, 0, 0);
}

bool MGBattingSoundOut::IsStreamStarted(uint32_t handle) { return snd_stream::IsStarted(handle); }
int32_t MGBattingSoundOut::StreamVolume(uint32_t handle) { return snd_stream::GetVolume(handle); }
void MGBattingSoundOut::SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames) {
    snd_stream::SetVolume(handle, volume, frames);
}
void MGBattingSoundOut::StopStream(uint32_t handle, int32_t frames) { snd_stream::Stop(handle, frames); }

// One shared object that outlives each sound object using it. An output put in its place must also
// live until the sound's destructor has run, since that may still stop the stream.
MGBattingSoundOut& MGBattingSound::DefaultOut() {
    static MGBattingSoundOut out;
    return out;
}

MGBattingSound::MGBattingSound() {
    g_Batting.sound = this;
    // Only the first entry is compared: anywhere but the hall takes the default list.
    const BattingPlaceCues& place = GetCurrentStageId() == kBattingPlaces[0].place ? kBattingPlaces[0] : kBattingPlaces[1];
    placeCount = place.count;
    // Points into the constant table and is chosen once, so a later stage change is not noticed.
    placeCues = place.cues;
}

MGBattingSound::~MGBattingSound() {
    if (ambience != kBattingNoStream) out->StopStream(ambience, 30);
    if (g_Batting.sound == this) g_Batting.sound = nullptr;
}

int32_t MGBattingSound::SpeakerOfProtagonist() {
    const int32_t p = GetCurrentProtagonist();
    return p >= 1 && p <= 3 ? p : 0;
}

void MGBattingSound::QueueHomerunJingle() {
    // The counter records each request, but the flag holds just one: three home-run targets in a
    // frame count 3 and play one jingle.
    ++homerunJingles;
    jingles |= kJingleHomerun;
}

void MGBattingSound::QueuePanelJingle(bool last) {
    ++(last ? lastPanelJingles : panelJingles);
    jingles |= last ? kJingleLastPanel : kJinglePanel;
}

// Collects the speaker's lines whose mask has the situation's bit, then draws one. Speaker 4 in
// situation 5 has four matches, so the pick is Random15() % 4. True means a line was requested;
// the voice handle may still be 0.
bool MGBattingSound::PlayVoice(int32_t speaker, int32_t situation, const MGBattingVec& at, int32_t* handle) {
    if (speaker == 6 || situation == 12 || speaker < 0 || speaker >= kBattingSpeakerCount) return false;
    const BattingSpeaker& entry = kBattingSpeakers[speaker];
    uint32_t matching[12];
    int32_t count = 0;
    // The modulo keeps the shift below the width of the type, where it would be undefined.
    const uint32_t bit = 1u << (static_cast<uint32_t>(situation) % 32u);
    for (int32_t i = 0; i < entry.count; ++i)
        if ((entry.lines[i].situations & bit) != 0) matching[count++] = entry.lines[i].cue;
    // Has to come before the draw, which divides by the count.
    if (count == 0) return false;
    const uint32_t cue = matching[Random15() % count];
    if (cue == 0) return false;
    out->PlayCueAt(cue, at, handle);
    ++voices;
    lastVoice = situation;
    lastSpeaker = speaker;
    return true;
}

int32_t MGBattingSound::PlayAmbience(uint32_t* handle) {
    const size_t n = std::strlen(kBattingAmbiencePath);
    // The ending picks the player. The length test keeps the pointer from going before the start
    // of a shorter path.
    const bool aix = n >= 3 && std::strcmp(kBattingAmbiencePath + n - 3, "aix") == 0;
    ambience = out->StartStream(kBattingAmbiencePath, aix);
    if (handle != nullptr) *handle = ambience;
    // The result is 1 even if the stream failed; ambience then holds the no-stream value, which
    // Update and the destructor skip.
    return 1;
}

void MGBattingSound::PlayCue(int32_t which, const MGBattingVec& at) {
    // Recorded before the choice, so a number without a case is counted too.
    ++cues;
    lastCue = which;
    switch (which) {
        case kBattingCueStart: out->PlayCue(BattingCueId(2, 49)); break;
        case kBattingCueMachine: out->PlayCueAt(BattingCueId(665, 18), at, nullptr); break;
        case kBattingCueRelease: out->PlayCueAt(PickPair(BattingCueId(665, 8), BattingCueId(665, 9)), at, nullptr); break;
        case kBattingCueSwing: out->PlayCueAt(PickList(kBattingCommonCues, 1), at, nullptr); break;
        case kBattingCueHit: out->PlayCueAt(PickList(placeCues, placeCount), at, nullptr); break;
        case kBattingCuePass: out->PlayCueAt(BattingCueId(665, 4), at, nullptr); break;
        case kBattingCueBounce: out->PlayCueAt(BattingCueId(665, 7), at, nullptr); break;
        case kBattingCueFirstBounce: out->PlayCueAt(PickPair(BattingCueId(665, 5), BattingCueId(665, 6)), at, nullptr); break;
        case kBattingCueLastBall: out->PlayCue(BattingCueId(2, 56)); break;
        case kBattingCuePinup: out->PlayCue(BattingCueId(665, 4)); break;
        case kBattingCueBoardStop:
        case kBattingCueBallInHand: out->PlayCueAt(BattingCueId(665, 10), at, nullptr); break;
        case kBattingCueResult: out->PlayCue(BattingCueId(1, 12)); break;
        case kBattingCueRecord: out->PlayCue(BattingCueId(1, 17)); break;
        default: break;
    }
}

void MGBattingSound::Update() {
    if (ambience != kBattingNoStream && out->IsStreamStarted(ambience)) {
        const float scale = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
        // A factor of 0.5 gives volume 50. The volume is sent only when it differs from the
        // stream's current one.
        const int32_t v = static_cast<int32_t>(100.0f * scale);
        if (v != out->StreamVolume(ambience)) out->SetStreamVolume(ambience, v, 6);
    }
    if ((jingles & (kJinglePanel | kJingleLastPanel)) != 0) {
        // The last-panel jingle replaces the ordinary one when both are queued, and both flags are
        // cleared together.
        out->PlayCue(BattingCueId(665, (jingles & kJingleLastPanel) != 0 ? 36 : 35));
        jingles &= ~(kJinglePanel | kJingleLastPanel);
    }
    // Handled apart from the panel flags, so a panel jingle and a home-run jingle can start in the
    // same frame.
    if ((jingles & kJingleHomerun) != 0) {
        jingles &= ~kJingleHomerun;
        out->PlayCue(BattingCueId(665, 36));
    }
}
