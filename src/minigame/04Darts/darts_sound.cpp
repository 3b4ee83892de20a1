/*
 * Turns the darts game's sound requests into calls on the stream and cue layers. Creating the
 * object starts the ambience stream; SetupVoices then fills three sheet slots, and AreVoicesReady
 * should be polled after it, because empty slots count as ready. Result and award requests are
 * narrowed to a voice kind and a side, pass through PlayVoice, and VoiceCue turns them into one
 * packed cue number. StartMusic and StopMusic share the saved ambience volume, so they work as a
 * pair.
 */
#include "src/minigame/04Darts/darts_sound.h"

#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace MGDarts {

namespace {

constexpr int32_t kCuePriority = 18;
constexpr int32_t kVoiceKinds = 15;
// The cue of each voice kind in the three speaker tables (-1 says nothing).
constexpr int8_t kProtagonistVoiceCues[kVoiceKinds] = {0, -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, -1};
// Indexed by voice kind. Kind 5, the good-dart voice, is silent here and for protagonists, while
// the late table gives it cue 0.
constexpr int8_t kHostessVoiceCues[kVoiceKinds] = {4, 0, 1, 2, 3, -1, -1, -1, -1, 5, 6, 7, 8, 9, -1};
constexpr int8_t kLateHostessVoiceCues[kVoiceKinds] = {-1, -1, -1, -1, -1, 0, 1, 5, 6, 2, 3, 4, 7, 8, 9};
constexpr int32_t kProtagonistSheets[4] = {1240, 1360, 1361, 1362};
// The voice kind of each award.
constexpr int32_t kAwardVoiceKinds[12] = {3, 10, 10, 3, 8, 9, 10, 3, 3, 3, 3, 3};

}  // namespace

MGDartsSound::MGDartsSound() {
    const uint32_t handle = snd_stream::PlayAixFade(kDartsAmbienceStream, 0, 100, 1, 0, 0, 0);
    // The signed copy turns a handle of 0xFFFFFFFF into -1, the value the other methods test for
    // no stream.
    m_ambience = int32_t(handle);
    if (m_ambience != -1) m_ambienceVolume = snd_stream::GetVolume(handle);
}

// Only the sheets are given back here; nothing in the destructor stops the ambience or the music.
MGDartsSound::~MGDartsSound() {
    for (int32_t& sheet : m_sheets) {
        if (sheet != -1) snd_cue::ReleaseSheet(uint32_t(sheet), 0, 1);
        sheet = -1;
    }
}

void MGDartsSound::SetupVoices(int32_t opponent, int32_t twoPlayer) {
    Log({kSetupVoices, opponent, twoPlayer, 0, 0, 0});
    for (int32_t& sheet : m_sheets) {
        if (sheet != -1) snd_cue::ReleaseSheet(uint32_t(sheet), 0, 1);
        sheet = -1;
    }
    m_sheets[0] = kDartsEffectSheet;
    if (twoPlayer != 0) {
        m_sheets[1] = ProtagonistSheet(GetPlayerSlotChoice(0));
        m_sheets[2] = ProtagonistSheet(GetPlayerSlotChoice(1));
    } else {
        m_sheets[1] = ProtagonistSheet(GetCurrentProtagonist());
        m_sheets[2] = OpponentSheet(opponent);
    }
    // Each slot pairs one load with one release, so two players with the same protagonist load
    // that sheet twice and release it twice.
    for (int32_t sheet : m_sheets)
        if (sheet != -1) snd_cue::LoadSheet(uint32_t(sheet), nullptr, 1, 0);
}

bool MGDartsSound::AreVoicesReady() const {
    for (int32_t sheet : m_sheets)
        if (sheet != -1 && sheet != 0 && snd_cue::IsSheetReady(uint32_t(sheet)) == 0) return false;
    return true;
}

void MGDartsSound::StopAmbience(int32_t fadeFrames) {
    Log({kStopAmbience, fadeFrames, 0, 0, 0, 0});
    if (m_ambience != -1) snd_stream::Stop(uint32_t(m_ambience), fadeFrames);
}

// Call StopMusic before starting again: a second start would save the already dimmed volume as the
// one to restore and would overwrite the first music handle.
void MGDartsSound::StartMusic() {
    if (m_ambience != -1) {
        m_ambienceVolume = snd_stream::GetVolume(uint32_t(m_ambience));
        snd_stream::SetVolume(uint32_t(m_ambience), 0, kDartsMusicFade);
    }
    // If Play leaves the handle untouched, m_music becomes -1 and StopMusic has nothing to stop.
    uint32_t handle = 0xFFFFFFFFu;
    snd_cue::Play(kDartsMusicCue, &handle, 0, kCuePriority);
    m_music = int32_t(handle);
}

void MGDartsSound::StopMusic() {
    if (m_ambience != -1) snd_stream::SetVolume(uint32_t(m_ambience), m_ambienceVolume, kDartsMusicFade);
    if (m_music != -1) snd_cue::Stop(uint32_t(m_music), 0);
    m_music = -1;
}

int32_t MGDartsSound::ProtagonistSheet(int32_t protagonist) {
    return protagonist >= 0 && protagonist < 4 ? kProtagonistSheets[protagonist] : -1;
}

int32_t MGDartsSound::OpponentSheet(int32_t opponent) {
    switch (opponent) {
    case 0: return 736;
    case 1: return 737;
    case 2: return 734;
    case 8: return 1446;
    case 9: return 1445;
    case 10: return 1447;
    case 11: return 1448;
    case 12: return 1449;
    // Opponent 7 has voices in VoiceCue but no case of its own, so it gets this sheet.
    default: return 1450;
    }
}

uint32_t MGDartsSound::VoiceCue(int32_t kind, int32_t otherSide, int32_t opponent, int32_t twoPlayer) {
    if (kind < 0 || kind >= kVoiceKinds) return 0;
    int32_t sheet = -1;
    const int8_t* table = nullptr;
    // With two players both sides are protagonists, picked by slot, and the opponent number is
    // ignored. Opponents 3 to 6 match no branch, leave the table null and stay silent.
    if (otherSide == 0 || twoPlayer != 0) {
        const int32_t protagonist =
            twoPlayer != 0 ? GetPlayerSlotChoice(otherSide != 0 ? 1 : 0) : GetCurrentProtagonist();
        sheet = ProtagonistSheet(protagonist);
        table = kProtagonistVoiceCues;
    } else if (opponent >= 0 && opponent <= 2) {
        sheet = OpponentSheet(opponent);
        table = kHostessVoiceCues;
    } else if (opponent >= 7 && opponent <= 12) {
        sheet = OpponentSheet(opponent);
        table = kLateHostessVoiceCues;
    }
    if (table == nullptr || sheet < 0 || table[kind] < 0) return 0;
    // Cue 0 is a real cue: opponent 0 with kind 1 gives sheet 736 and cue 0, packed as 0x2E00000.
    // The sheet half is non-zero, so this cannot be mistaken for the silent result 0.
    return uint32_t(sheet) << 16 | uint32_t(table[kind]);
}

void MGDartsSound::PlayCue(uint32_t cue) {
    Log({kCue, int32_t(cue), 0, 0, 0, 0});
    snd_cue::Play(cue, nullptr, 0, kCuePriority);
}

void MGDartsSound::PlayVoice(int32_t kind, int32_t otherSide, int32_t opponent, int32_t twoPlayer) {
    Log({kVoice, kind, otherSide, opponent, twoPlayer, 0});
    if (const uint32_t cue = VoiceCue(kind, otherSide, opponent, twoPlayer)) snd_cue::Play(cue, nullptr, 0, kCuePriority);
}

void MGDartsSound::PlayResultVoice(int32_t kind, int32_t player, int32_t solo, int32_t twoPlayer, int32_t opponent) {
    Log({kResultVoice, kind, player, solo, twoPlayer, opponent});
    if (solo != 0) return;
    // Player 0's result is spoken by the other side, and player 1's by this side. PlayVoice logs
    // as well, so one call outside solo play leaves two log entries.
    PlayVoice(kind, player == 0 ? 1 : 0, opponent, twoPlayer);
}

void MGDartsSound::PlayAwardVoice(int32_t player, int32_t award, int32_t solo, int32_t twoPlayer, int32_t opponent) {
    Log({kAwardVoice, player, award, solo, twoPlayer, opponent});
    // The range check guards the twelve-entry table and also drops an award of -1. As an example,
    // award 4 maps to kind 8, which only the late table voices, with cue 6.
    if (award < 0 || award > 11 || solo != 0) return;
    PlayVoice(kAwardVoiceKinds[award], player == 0 ? 1 : 0, opponent, twoPlayer);
}

}  // namespace MGDarts
