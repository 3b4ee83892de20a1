/*
 * Plays the match's effects, voice lines and music. An effect cue is drawn from a weighted picker,
 * then played at once or put in a list that Update counts down, so delayed cues sound only while
 * Update runs. Voice lines are chosen from a bank by situation bit, and the caller's handle lets a
 * new line cut off the old one. Music is a stream with its own handle, while muffling works on the
 * action system's BGM manager. The constructor fills the pickers, installs the play and stop
 * functions and publishes the object through g_TTennis.
 */
#include "src/minigame/29TableTennis/tt_sound.h"

#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kTTennisBgmManagerId = 127;
constexpr uint32_t S = kTTennisEffectSheet;
const uint32_t kTTennisRacketCues[] = {TTennisCue(S, 2), TTennisCue(S, 3), TTennisCue(S, 4), TTennisCue(S, 5), TTennisCue(S, 6)};
const uint32_t kTTennisSoftCues[] = {TTennisCue(S, 7), TTennisCue(S, 8), TTennisCue(S, 9), TTennisCue(S, 10), TTennisCue(S, 11)};
const uint32_t kTTennisHardCues[] = {TTennisCue(S, 12), TTennisCue(S, 13), TTennisCue(S, 14)};
const uint32_t kTTennisSwing1Cues[] = {TTennisCue(S, 17), TTennisCue(S, 18)};
const uint32_t kTTennisStroke1Cues[] = {TTennisCue(S, 19), TTennisCue(S, 20)};
const uint32_t kTTennisSwing0Cues[] = {TTennisCue(S, 21), TTennisCue(S, 22)};
const uint32_t kTTennisStroke0Cues[] = {TTennisCue(S, 23), TTennisCue(S, 24)};
const uint32_t kTTennisFreeCues[] = {TTennisCue(S, 25), TTennisCue(S, 26), TTennisCue(S, 27)};

struct TTennisPickerTable {
    const uint32_t* cues;
    uint32_t count;
};
// The row's position is the picker number that Pick takes. The counts are written by hand and must
// match the arrays above; their sum must also fit weights_, which the constructor divides among
// the pickers.
const TTennisPickerTable kTTennisPickerTables[kTTennisPickerCount] = {
    {kTTennisRacketCues, 5}, {kTTennisSoftCues, 5},    {kTTennisHardCues, 3},    {kTTennisSwing1Cues, 2},
    {kTTennisStroke1Cues, 2}, {kTTennisSwing0Cues, 2}, {kTTennisStroke0Cues, 2}, {kTTennisFreeCues, 3},
};

const char* const kTTennisBgmTable[] = {"minig_tennis.adx"};

// Banks draw on the sheets of their character; the lines beyond the shape are sound-bank data. Each bank
// here gives one line per situation on its first sheet and the later situations on its second.
#define TT_LINE(sheet, cue, mask) {TTennisCue(sheet, cue), mask}
// Bit n of a mask marks a line usable in situation n, so 0x400000 on the last line is situation
// 22. Sheet a covers situations 0 to 12, sheet b 13 to 15 and 22.
#define TT_BANK(a, b)                                                                                         \
    {TT_LINE(a, 0, 0x1), TT_LINE(a, 1, 0x2), TT_LINE(a, 2, 0x4), TT_LINE(a, 3, 0x8), TT_LINE(a, 4, 0x10),    \
     TT_LINE(a, 5, 0x20), TT_LINE(a, 6, 0x40), TT_LINE(a, 7, 0x80), TT_LINE(a, 8, 0x100), TT_LINE(a, 9, 0x200), \
     TT_LINE(a, 10, 0x400), TT_LINE(a, 11, 0x800), TT_LINE(a, 12, 0x1000), TT_LINE(b, 0, 0x2000),              \
     TT_LINE(b, 1, 0x4000), TT_LINE(b, 2, 0x8000), TT_LINE(b, 3, 0x400000)}
const TTennisVoiceEntry kTTennisBank0[] = TT_BANK(1247, 151);
const TTennisVoiceEntry kTTennisBank1[] = TT_BANK(1471, 1370);
const TTennisVoiceEntry kTTennisBank2[] = TT_BANK(1477, 1347);
const TTennisVoiceEntry kTTennisBank3[] = TT_BANK(1479, 1348);
const TTennisVoiceEntry kTTennisBank4[] = TT_BANK(1188, 1199);
const TTennisVoiceEntry kTTennisBank5[] = TT_BANK(1189, 1200);
const TTennisVoiceEntry kTTennisBank6[] = TT_BANK(1475, 1207);
// This bank has no line for situations 0 to 9, so PlayVoice returns false for them. The mask
// 4198400 sets bits 12 and 22, which gives both of those situations a choice of two cues.
const TTennisVoiceEntry kTTennisBank7[] = {TT_LINE(1373, 0, 1024),    TT_LINE(1373, 1, 2048),  TT_LINE(1373, 2, 4198400),
                                           TT_LINE(1373, 3, 4198400), TT_LINE(1373, 4, 8192),  TT_LINE(1373, 5, 16384),
                                           TT_LINE(1373, 20, 32768),  TT_LINE(1373, 17, 65536)};
const TTennisVoiceEntry kTTennisBank8[] = TT_BANK(1476, 1376);
const TTennisVoiceEntry kTTennisBank9[] = TT_BANK(1472, 1371);
const TTennisVoiceEntry kTTennisBank10[] = TT_BANK(1473, 1209);
const TTennisVoiceEntry kTTennisBank11[] = TT_BANK(1474, 1372);
// With one sheet passed twice, the later situations reuse its first cues: situations 0 and 13
// share cue 0, and 3 and 22 share cue 3.
const TTennisVoiceEntry kTTennisBank12[] = TT_BANK(1374, 1374);
const TTennisVoiceEntry kTTennisBank13[] = TT_BANK(1375, 1375);
const TTennisVoiceEntry kTTennisBank14[] = TT_BANK(1478, 1478);
#undef TT_BANK
#undef TT_LINE

// N is deduced from the array, so a bank's count follows its entries when lines are added or
// removed.
template <size_t N>
constexpr TTennisVoiceRow TTennisRowOf(const TTennisVoiceEntry (&e)[N]) {
    return {static_cast<uint32_t>(N), e};
}
const TTennisVoiceRow kTTennisVoiceTable[kTTennisVoiceBanks] = {
    TTennisRowOf(kTTennisBank0),  TTennisRowOf(kTTennisBank1),  TTennisRowOf(kTTennisBank2),
    TTennisRowOf(kTTennisBank3),  TTennisRowOf(kTTennisBank4),  TTennisRowOf(kTTennisBank5),
    TTennisRowOf(kTTennisBank6),  TTennisRowOf(kTTennisBank7),  TTennisRowOf(kTTennisBank8),
    TTennisRowOf(kTTennisBank9),  TTennisRowOf(kTTennisBank10), TTennisRowOf(kTTennisBank11),
    TTennisRowOf(kTTennisBank12), TTennisRowOf(kTTennisBank13), TTennisRowOf(kTTennisBank14),
};

// Null when no action has this id or the action is of another class, hence the test at each use.
CActionSoundBGMManager* TTennisBgmManager() {
    return dynamic_cast<CActionSoundBGMManager*>(GetActionById(kTTennisBgmManagerId));
}
}  // namespace

// A bank out of range reads bank 0 here, whereas PlayVoice refuses such a bank before asking.
const TTennisVoiceRow& GetTTennisVoiceRow(int32_t bank) {
    return kTTennisVoiceTable[bank >= 0 && bank < kTTennisVoiceBanks ? bank : 0];
}

MGTTennisSound::MGTTennisSound() {
    int32_t* w = weights_;
    // Ties the storage to the eight picker counts in table order; a changed count must be changed
    // here as well.
    static_assert(sizeof weights_ / sizeof weights_[0] == 5 + 5 + 3 + 2 + 2 + 2 + 2 + 3);
    for (int32_t i = 0; i < kTTennisPickerCount; ++i) {
        pickers[i].count = kTTennisPickerTables[i].count;
        pickers[i].cues = kTTennisPickerTables[i].cues;
        pickers[i].weights = w;
        // Equal weights make the first draw even.
        for (uint32_t k = 0; k < pickers[i].count; ++k) w[k] = 1;
        w += pickers[i].count;
    }
    play = [](uint32_t cue, const float* position, float volume) -> uint32_t {
        uint32_t handle = 0xFFFFFFFFu;
        if (position != nullptr) {
            // The game's positions are three floats; a positioned cue takes four.
            const float at[4] = {position[0], position[1], position[2], 0.0f};
            snd_cue::PlayAtPosition(cue, at, &handle, 0, 0);
        } else
            snd_cue::Play(cue, &handle, 0, 0);
        // A negative volume leaves the cue at the level it started with, and a cue that gave no
        // handle has nothing to adjust.
        if (volume >= 0.0f && handle != 0xFFFFFFFFu) snd_cue::SetVolume(handle, volume);
        return handle;
    };
    stop = [](uint32_t handle) { snd_cue::Stop(handle, 0); };
    g_TTennis.sound = this;
}

MGTTennisSound::~MGTTennisSound() {
    // Ends the reverb begun by Muffle, which would otherwise outlast the match's sound object.
    EndMuffle();
    delayed.clear();
    // Another instance may have registered itself since; its pointer must stay.
    if (g_TTennis.sound == this) g_TTennis.sound = nullptr;
}

uint32_t MGTTennisSound::Play(uint32_t cue, const float* position, float volume) {
    // Also absorbs the value Pick returns when it has no cue, so callers can pass its result
    // straight on.
    if (cue == 0xFFFFFFFFu || !play) return 0xFFFFFFFFu;
    return play(cue, position, volume);
}

// A drawn cue drops to weight 0 and the others gain 1, so a picker of two or more cues never
// repeats at once and long-unheard cues grow likelier. From 1, 1, 1 a draw of the middle cue
// leaves 2, 0, 2; then d = 3 passes the running sums 2 and 2, takes the third at 4 and leaves 3,
// 1, 0. Pickers of two simply alternate after the first draw.
uint32_t MGTTennisSound::Pick(int32_t picker) {
    if (picker < 0 || picker >= kTTennisPickerCount) return 0xFFFFFFFFu;
    MGTTennisCuePicker& p = pickers[picker];
    int32_t sum = 0;
    for (uint32_t i = 0; i < p.count; ++i) sum += p.weights[i];
    if (p.count == 0 || sum < 1) return 0xFFFFFFFFu;
    // d runs from 1 to sum; starting at 1 is what keeps a leading cue of weight 0 from being
    // chosen.
    const int32_t d = Random15() % sum + 1;
    uint32_t chosen = p.count - 1;
    int32_t run = 0;
    for (uint32_t i = 0; i < p.count; ++i) {
        run += p.weights[i];
        if (run >= d) {
            chosen = i;
            break;
        }
    }
    for (uint32_t i = 0; i < p.count; ++i) p.weights[i] = i == chosen ? 0 : p.weights[i] + 1;
    return p.cues[chosen];
}

void MGTTennisSound::PlayBgm(int32_t n) {
    // Stopping comes before the range test, so a number outside the table still stops the current
    // stream and starts none.
    if (bgm != 0xFFFFFFFFu) snd_stream::Stop(bgm, 30);
    if (n < 0 || n >= static_cast<int32_t>(sizeof kTTennisBgmTable / sizeof kTTennisBgmTable[0])) return;
    const std::string path = std::string("data/sound/stream/") + kTTennisBgmTable[n];
    bgm = snd_stream::PlayAdxFade(path.c_str(), 0, 100, 0, 0);
}

void MGTTennisSound::StopBgm(int32_t frames) {
    if (bgm == 0xFFFFFFFFu) return;
    snd_stream::Stop(bgm, frames);
    // Forgetting the handle turns a second call into a no-op.
    bgm = 0xFFFFFFFFu;
}

uint32_t MGTTennisSound::PlayPickedAt(int32_t picker, const float* position) { return Play(Pick(picker), position); }

uint32_t MGTTennisSound::PlayPickedAtWithVolume(int32_t picker, const float* position, float volume) {
    return Play(Pick(picker), position, volume);
}

bool MGTTennisSound::QueueSwingAt(int32_t side, const float* position, float delay) {
    // The sound leads the given moment by 8: a delay of 20 waits 12, and one of 8 or less plays at
    // once. The cue is drawn now, so the picker's weights change at queueing, not at playback.
    return QueueCueAt(Pick(side == 1 ? kTTennisPickSwingSide1 : kTTennisPickSwingSide0), position, delay - 8.0f);
}

bool MGTTennisSound::QueueCue(uint32_t cue, float delay) { return QueueCueAt(cue, nullptr, delay); }

bool MGTTennisSound::QueueCueAt(uint32_t cue, const float* position, float delay) {
    if (delay <= 0.0f) {
        Play(cue, position);
        return true;
    }
    MGTTennisDelayedCue record;
    record.cue = cue;
    record.delay = delay;
    record.positioned = position != nullptr ? 1 : 0;
    // The coordinates are copied because the caller's pointer need not outlive this call; a moving
    // source is therefore heard where it stood at queueing.
    if (position != nullptr) std::memcpy(record.position, position, sizeof(float) * 3);
    try {
        delayed.push_back(record);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool MGTTennisSound::PlayVoice(int32_t bank, int32_t situation, const float* position, uint32_t* handle) {
    // The limit of 31 keeps the shift below within the 32-bit mask.
    if (bank == kTTennisNoVoiceBank || situation == kTTennisNoSituation || bank < 0 || bank >= kTTennisVoiceBanks ||
        situation < 0 || situation > 31)
        return false;
    const TTennisVoiceRow& row = GetTTennisVoiceRow(bank);
    uint32_t usable[32];
    uint32_t n = 0;
    for (uint32_t i = 0; i < row.count && n < 32; ++i)
        if ((row.entries[i].situations >> situation) & 1u) usable[n++] = row.entries[i].cue;
    if (n == 0) return false;
    // An even draw without memory, unlike Pick, so the same line can come twice running.
    const uint32_t cue = usable[static_cast<uint32_t>(Random15()) % n];
    if (cue == 0) return false;
    // The old line is cut only once a replacement is found; a request that finds none leaves it
    // speaking.
    if (handle != nullptr && *handle != 0xFFFFFFFFu && stop) stop(*handle);
    const uint32_t h = Play(cue, position);
    if (handle != nullptr) *handle = h;
    return true;
}

void MGTTennisSound::Muffle() {
    // The flag pairs each BeginReverb with one EndReverb however often either method is called.
    if (muffled != 0) return;
    muffled = 1;
    if (CActionSoundBGMManager* bgmManager = TTennisBgmManager()) bgmManager->BeginReverb();
}

void MGTTennisSound::EndMuffle() {
    if (muffled == 0) return;
    muffled = 0;
    if (CActionSoundBGMManager* bgmManager = TTennisBgmManager()) {
        bgmManager->EndReverb();
        bgmManager->SetReverbAmount(g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f);
    }
}

void MGTTennisSound::Update(float dt) {
    if (muffled != 0)
        if (CActionSoundBGMManager* bgmManager = TTennisBgmManager())
            bgmManager->SetReverbAmount(g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f);
    for (auto it = delayed.begin(); it != delayed.end();) {
        it->delay -= dt;
        // The test is strict: a delay of 2 with steps of 1 goes to 1, 0, then -1, and plays on the
        // third update.
        if (it->delay < 0.0f) {
            Play(it->cue, it->positioned != 0 ? it->position : nullptr);
            // erase returns the next element, so the loop advances by hand only when it keeps one.
            it = delayed.erase(it);
        } else {
            ++it;
        }
    }
}
