// The sound sets of the billiards hall, their line pickers and the voice queue.
#include "src/minigame/05Billiard/billiard_sound.h"

#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {
namespace billiard_sound {

// The two sheets of each protagonist's voice.
constexpr uint16_t kProtagonistSheets[4][2] = {{151, 1237}, {1370, 1411}, {1347, 1412}, {1348, 1413}};
// The 31 indices of every protagonist's voice: sheet (0 A, 1 B, -1 none) and cue.
constexpr int8_t kVoicePattern[mng_billiard::kVoiceTableEntries][2] = {
    {0, 0},  {0, 1},  {0, 8},  {0, 8},  {0, 8},  {0, 9},  {0, 9},  {0, 9},  {0, 9},  {0, 9},  {0, 2},
    {0, 3},  {0, 4},  {0, 5},  {0, 12}, {0, 13}, {0, 6},  {0, 7},  {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
    {0, 2},  {0, 4},  {0, 6},  {0, 6},  {0, 6},  {0, 6},  {1, 0},  {1, 1},  {-1, 0},
};
constexpr uint32_t kGameSheet = 474;
constexpr uint32_t kCompanionSheet = 740;
constexpr int32_t kVoiceWait = 7;

// The pickers' index tables.
constexpr int32_t kLinesA[3] = {18, 19, 21};
constexpr int32_t kLinesB[3] = {11, 10, 22};
constexpr int32_t kLinesC[3] = {12, 13, 23};
constexpr int32_t kLinesD[5] = {6, 9, 8, 7, 5};
constexpr int32_t kLinesE[3] = {2, 3, 4};
constexpr int32_t kLinesF[2] = {0, 1};
constexpr int32_t kLinesG[2] = {0, 2};
constexpr int32_t kLinesH[2] = {3, 4};
constexpr int32_t kContactFast[3] = {7, 9, 11};
constexpr int32_t kContactSlow[2] = {8, 10};
constexpr int32_t kCushionFast[2] = {13, 14};
constexpr int32_t kCushionSlow[2] = {12, 13};
constexpr int32_t kTroughFast[2] = {16, 18};
constexpr int32_t kTroughSlow[2] = {17, 19};
// Above this speed (the sum of both for two balls) a collision sounds fast.
constexpr float kFastSpeed = 0.0375f;
constexpr uint8_t kBallPocketed = 0x20;

// Looks the task up afresh on each call and gives null while there is no scene or no task list, so
// callers test the result. The cast relies on kTaskPlayVoice being the id that
// CBilliardTaskPlayVoice registers under.
mng_billiard::CBilliardTaskPlayVoice* VoiceTask() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || scene->m_tasks == nullptr) return nullptr;
    return static_cast<mng_billiard::CBilliardTaskPlayVoice*>(scene->m_tasks->Find(mng_billiard::kTaskPlayVoice));
}

// The answer tells which line was chosen, not that it will be heard: the index comes back even
// when there is no voice task or its queue is full.
int32_t Queue(mng_billiard::CBilliardSEBase* set, int32_t index) {
    if (set == nullptr) return -1;
    if (mng_billiard::CBilliardTaskPlayVoice* voice = VoiceTask()) voice->Queue(set, index, kVoiceWait);
    return index;
}

// The speed's hundredths pick the sound: the fast table by the remainder of its size, the slow table by
// its low bit.
template <size_t F, size_t S>
int32_t BySpeed(float speed, const int32_t (&fast)[F], const int32_t (&slow)[S]) {
    // A speed of zero or less gives 0, because converting a negative float to unsigned is
    // undefined. For ball contacts, 0.055 gives 5, and 5 % 3 = 2 picks fast sound 11; 0.015 gives
    // 1 and picks slow sound 10.
    const uint32_t hundredths = speed > 0.0f ? uint32_t(speed * 100.0f) : 0u;
    return speed > kFastSpeed ? fast[hundredths % F] : slow[hundredths & 1u];
}

}  // namespace billiard_sound
}  // namespace

namespace mng_billiard {

// Out-of-range arguments give sheet 0, which the sets read as no sheet, so such a voice loads
// nothing and stays silent.
uint16_t BilliardProtagonistSheet(int32_t protagonist, int32_t which) {
    if (protagonist < 0 || protagonist > 3 || which < 0 || which > 1) return 0;
    return billiard_sound::kProtagonistSheets[protagonist][which];
}

// The table pointer is kept, not copied, so the table must outlive the set. Derived sets pass null
// here because their own m_table does not exist yet while the base is being built, and they call
// SetCueTable from their constructor body.
CBilliardSEBase::CBilliardSEBase(uint16_t sheetA, uint16_t sheetB, const uint32_t* table, int32_t count, int32_t owns)
    : m_sheets{sheetA, sheetB}, m_cueTable(table), m_cueCount(count), m_ownsSheets(owns) {
    for (uint32_t& h : m_handles) h = snd_cue::kNoHandle;
    // Loading is only requested here; IsLoaded has to be polled before the sheets can be counted
    // on.
    if (m_ownsSheets != 0)
        for (uint16_t sheet : m_sheets)
            if (sheet != 0) snd_cue::LoadSheet(sheet, nullptr, 0, 0);
}

// Mirrors the constructor through the same flag and sheet numbers, so neither m_ownsSheets nor
// m_sheets may change during the set's life, or loads and releases no longer balance.
CBilliardSEBase::~CBilliardSEBase() {
    if (m_ownsSheets != 0)
        for (uint16_t sheet : m_sheets)
            if (sheet != 0) snd_cue::ReleaseSheet(sheet, 0, 0);
}

bool CBilliardSEBase::IsLoaded() const {
    // A set that does not own its sheets answers true without asking the sound system; whoever
    // owns them has to watch their loading.
    if (m_ownsSheets == 0) return true;
    for (uint16_t sheet : m_sheets)
        if (sheet != 0 && snd_cue::IsSheetReady(sheet) == 0) return false;
    return true;
}

void CBilliardSEBase::SetCueTable(const uint32_t* table, int32_t count) {
    m_cueTable = table;
    m_cueCount = count;
}

uint32_t CBilliardSEBase::CueOf(int32_t index) const {
    // An index past the set's table (or its handles) has no cue: it would read outside both.
    if (m_cueTable == nullptr || index < 0 || index >= m_cueCount || index >= kSoundSetHandles) return 0;
    return m_cueTable[index];
}

// An index without a cue is ignored. With stopFirst 0 a sound still playing on this index is not
// stopped before the new one starts, which suits collisions; spoken lines pass 1.
void CBilliardSEBase::PlayCue(int32_t index, int32_t stopFirst) {
    const uint32_t cue = CueOf(index);
    if (cue == 0) return;
    if (stopFirst != 0 && snd_cue::IsPlaying(&m_handles[index]) != 0) {
        snd_cue::Stop(m_handles[index], 0);
        m_handles[index] = snd_cue::kNoHandle;
    }
    snd_cue::Play(cue, &m_handles[index], 0, kSoundCategory);
}

void CBilliardSEBase::StopCue(int32_t index) {
    if (CueOf(index) == 0 || snd_cue::IsPlaying(&m_handles[index]) == 0) return;
    snd_cue::Stop(m_handles[index], 0);
    m_handles[index] = snd_cue::kNoHandle;
}

void CBilliardSEBase::SetCueVolume(int32_t index, float volume) {
    if (CueOf(index) == 0 || snd_cue::IsPlaying(&m_handles[index]) == 0) return;
    snd_cue::SetVolume(m_handles[index], volume);
}

// Statuses 1 and 2 both count as playing. The voice task's Watch polls this to learn when a line
// has ended.
bool CBilliardSEBase::IsCuePlaying(int32_t index) const {
    if (CueOf(index) == 0) return false;
    const int32_t status = snd_cue::GetStatus(m_handles[index]);
    return status == 1 || status == 2;
}

void CBilliardSEBase::PlayOrQueue(int32_t index, int32_t now) {
    if (now != 0) PlayCue(index, 1);
    else billiard_sound::Queue(this, index);
}

// The base gets the entry count with a null table, which CueOf answers with 0 until the body has
// filled m_table and handed it over.
CBilliardSEPlayer::CBilliardSEPlayer(int32_t protagonist)
    : CBilliardSEHuman(BilliardProtagonistSheet(protagonist, 0), BilliardProtagonistSheet(protagonist, 1), nullptr,
                       kVoiceTableEntries, 1) {
    for (int32_t i = 0; i < kVoiceTableEntries; ++i) {
        const int8_t which = billiard_sound::kVoicePattern[i][0];
        const uint16_t sheet = which < 0 ? 0 : m_sheets[which];
        // A pattern without a sheet, or a sheet number of 0, leaves cue id 0, which plays nothing.
        // For protagonist 0, entry 2 becomes 151 << 16 | 8, and entry 28 takes cue 0 of the second
        // sheet, 1237.
        m_table[i] = sheet == 0 ? 0u : uint32_t(sheet) << 16 | uint32_t(billiard_sound::kVoicePattern[i][1]);
    }
    SetCueTable(m_table, kVoiceTableEntries);
}

// Starts with no cue table, so the rival is silent until BindCueTable or BindCueTableFrom finds
// one. The voice set number is kept in 8 bits.
CBilliardSERival::CBilliardSERival(int32_t voiceSet, int32_t owns)
    : CBilliardSEHuman(uint16_t(BilliardVoiceSheet(voiceSet, 0)), uint16_t(BilliardVoiceSheet(voiceSet, 1)), nullptr, 0,
                       owns),
      m_voiceSet(uint8_t(voiceSet)) {}

void CBilliardSERival::BindCueTable() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    BindCueTableFrom(scene != nullptr ? scene->m_seTable : nullptr);
}

void CBilliardSERival::BindCueTableFrom(const CFileBilliardSETable* file) {
    const uint32_t* cues = file != nullptr ? file->GetVoiceTable(m_voiceSet) : nullptr;
    if (cues == nullptr) {
        SetCueTable(nullptr, 0);
        return;
    }
    // The ids are copied into the set's own table, so playing a line later does not read the file
    // again.
    for (int32_t i = 0; i < kVoiceTableEntries; ++i) m_table[i] = cues[i];
    SetCueTable(m_table, kVoiceTableEntries);
}

CBilliardSEGame::CBilliardSEGame() : CBilliardSEBase(uint16_t(billiard_sound::kGameSheet), 0, nullptr, kGameSoundEntries, 1) {
    // Cue numbers equal the indices here. Entries 20 and 21 stay 0, so asking for them plays
    // nothing.
    for (int32_t i = 0; i < kGameSoundEntries; ++i)
        m_table[i] = i == 20 || i == 21 ? 0u : billiard_sound::kGameSheet << 16 | uint32_t(i);
    SetCueTable(m_table, kGameSoundEntries);
}

int32_t CBilliardSEGame::PlayStroke(float power, float, float q) {
    // q decides first: above 0.5 gives sound 1, below -0.5 gives sound 2. In between, power above
    // 0.5 gives 0 and anything weaker gives 2, so q 0.2 with power 0.6 plays 0 and with power 0.4
    // plays 2.
    const int32_t index = q > 0.5f ? 1 : (q < -0.5f || !(power > 0.5f) ? 2 : 0);
    PlayCue(index, 0);
    return index;
}

int32_t CBilliardSEGame::PlayBallContact(float speedA, uint8_t flagsA, float speedB, uint8_t flagsB) {
    // One pocketed ball is enough to silence the contact.
    if ((flagsA & billiard_sound::kBallPocketed) != 0 || (flagsB & billiard_sound::kBallPocketed) != 0) return -1;
    const int32_t index = billiard_sound::BySpeed(speedA + speedB, billiard_sound::kContactFast, billiard_sound::kContactSlow);
    PlayCue(index, 0);
    return index;
}

int32_t CBilliardSEGame::PlayFirstImpact() {
    PlayCue(6, 0);
    return 6;
}

int32_t CBilliardSEGame::PlayCushion(float speed) {
    const int32_t index = billiard_sound::BySpeed(speed, billiard_sound::kCushionFast, billiard_sound::kCushionSlow);
    PlayCue(index, 0);
    return index;
}

int32_t CBilliardSEGame::PlayTrough(float speed) {
    const int32_t index = billiard_sound::BySpeed(speed, billiard_sound::kTroughFast, billiard_sound::kTroughSlow);
    PlayCue(index, 0);
    return index;
}

int32_t CBilliardSEGame::PlayWinJingle() {
    PlayCue(24, 0);
    return 24;
}

int32_t CBilliardSEGame::PlayLossJingle() {
    PlayCue(25, 0);
    return 25;
}

CBilliardSETamsel::CBilliardSETamsel()
    : CBilliardSEBase(uint16_t(billiard_sound::kCompanionSheet), 0, nullptr, kCompanionSoundEntries, 1) {
    for (int32_t i = 0; i < kCompanionSoundEntries; ++i) m_table[i] = billiard_sound::kCompanionSheet << 16 | uint32_t(i);
    SetCueTable(m_table, kCompanionSoundEntries);
}

int32_t QueueLineFromF(CBilliardSEBase* set, CMtRandom& random) {
    return billiard_sound::Queue(set, billiard_sound::kLinesF[random.Next() & 1u]);
}
int32_t QueueLineFromB(CBilliardSEBase* set, CMtRandom& random) {
    return billiard_sound::Queue(set, billiard_sound::kLinesB[random.Next() % 3u]);
}
int32_t QueueLineFromC(CBilliardSEBase* set, CMtRandom& random) {
    return billiard_sound::Queue(set, billiard_sound::kLinesC[random.Next() % 3u]);
}
int32_t QueueLineIndex(CBilliardSEBase* set, int32_t index) { return billiard_sound::Queue(set, index); }

int32_t QueueAddressProtagonist(CBilliardSEBase* set, int32_t protagonist) {
    if (set == nullptr) return -1;
    const int32_t named = 24 + protagonist;
    return billiard_sound::Queue(set, protagonist >= 0 && protagonist <= 3 && set->CueOf(named) != 0 ? named : 16);
}

int32_t QueueLineByFifths(CBilliardSEBase* set, int32_t flag, float fraction) {
    if (flag != 0) return billiard_sound::Queue(set, 15);
    const float steps = fraction * 5.0f;
    const int32_t step = steps > 0.0f ? (steps < 4.0f ? int32_t(steps) : 4) : 0;
    return billiard_sound::Queue(set, billiard_sound::kLinesD[step]);
}

int32_t QueueLineByThirds(CBilliardSEBase* set, int32_t flag, float fraction) {
    if (flag != 0) return billiard_sound::Queue(set, 14);
    const float steps = fraction * 3.0f;
    const int32_t step = steps > 0.0f ? (steps < 2.0f ? int32_t(steps) : 2) : 0;
    return billiard_sound::Queue(set, billiard_sound::kLinesE[step]);
}

int32_t QueueLine17(CBilliardSEBase* set, CMtRandom& random) {
    random.Next();  // drawn and not used: later draws follow the same sequence as they always have
    return billiard_sound::Queue(set, 17);
}

int32_t QueueCompanionLine(CBilliardSEBase* companion, int32_t fromH, CMtRandom& random) {
    // Drawn before the table is chosen, so either branch, and even a null companion, uses up
    // exactly one random number.
    const uint32_t r = random.Next() & 1u;
    return billiard_sound::Queue(companion, fromH != 0 ? billiard_sound::kLinesH[r] : billiard_sound::kLinesG[r]);
}

int32_t PlayLineFromA(CBilliardSEBase* set, CMtRandom& random) {
    // The draw comes before the null test, so a missing set does not shift the random sequence.
    const int32_t index = billiard_sound::kLinesA[random.Next() % 3u];
    if (set == nullptr) return -1;
    set->PlayCue(index, 1);
    return index;
}

CBilliardTaskPlayVoice::CBilliardTaskPlayVoice() : CBilliardTask(kTaskPlayVoice, 3) { Stop(); }

CBilliardTaskPlayVoice::~CBilliardTaskPlayVoice() = default;

// The request holds a bare pointer to the set, so ForgetSet must be called before a queued set is
// deleted.
bool CBilliardTaskPlayVoice::Queue(CBilliardSEBase* set, int32_t cue, int32_t wait) {
    if (m_count >= kVoiceQueueLimit) return false;
    m_queue[m_write] = Request{set, cue, wait};
    m_write = (m_write + 1) % kVoiceQueueSlots;
    ++m_count;
    return true;
}

// Cuts off the line being spoken and drops the waiting ones by resetting the count and both
// positions. It also serves the constructor, where m_current has no set yet and there is nothing
// to stop.
void CBilliardTaskPlayVoice::Stop() {
    if (m_current.set != nullptr) m_current.set->StopCue(m_current.cue);
    m_current = Request{};
    m_count = 0;
    m_read = m_write = 0;
    for (Handler& h : m_bindings) h = nullptr;
    m_idle = 1;
    m_waitTimer = 0;
    SetState(&CBilliardTaskPlayVoice::Idle);
}

// Entries are blanked rather than removed, which keeps the count and the ring positions right. A
// blanked request still passes through the states, without sound.
void CBilliardTaskPlayVoice::ForgetSet(const CBilliardSEBase* set) {
    if (m_current.set == set) m_current.set = nullptr;
    for (Request& r : m_queue)
        if (r.set == set) r.set = nullptr;
}

// One request goes through PlayCurrent, Watch and Done before the next is taken here, which is
// what keeps lines from overlapping.
void CBilliardTaskPlayVoice::Idle() {
    if (m_count == 0) return;
    m_current = m_queue[m_read];
    m_read = (m_read + 1) % kVoiceQueueSlots;
    --m_count;
    SetStateNow(&CBilliardTaskPlayVoice::PlayCurrent);
}

void CBilliardTaskPlayVoice::PlayCurrent() {
    if (m_current.set != nullptr) m_current.set->PlayCue(m_current.cue, 1);
    m_waitTimer = 1;
    SetState(&CBilliardTaskPlayVoice::Watch);
}

void CBilliardTaskPlayVoice::Watch() {
    // Stays in this state while the line sounds. A cue that did not start, or a forgotten set,
    // falls straight through to the wait.
    if (m_current.set != nullptr && m_current.set->IsCuePlaying(m_current.cue)) return;
    // Negative waits become 0; converted to unsigned they would turn into an enormous delay.
    m_waitTimer = uint32_t(m_current.wait > 0 ? m_current.wait : 0);
    SetState(&CBilliardTaskPlayVoice::Done);
}

void CBilliardTaskPlayVoice::Done() {
    // Cleared so that a later Stop does not act on a line that is already over.
    m_current.set = nullptr;
    SetState(&CBilliardTaskPlayVoice::Idle);
}

CBilliardSoundSets::CBilliardSoundSets() {
    m_game = new CBilliardSEGame;
    // The first player's chosen character speaks in versus mode, otherwise the current
    // protagonist. The other three sets stay null until SetOpponent and CreateCompanionSets build
    // them.
    m_player = new CBilliardSEPlayer(mng_billiard::IsVersusMode() ? GetPlayerSlotChoice(0) : GetCurrentProtagonist());
}

CBilliardSoundSets::~CBilliardSoundSets() {
    CBilliardTaskPlayVoice* voice = billiard_sound::VoiceTask();
    const CBilliardSEBase* sets[5] = {m_companion, m_secondRival, m_opponent, m_player, m_game};
    // The voice task may still hold requests for these sets, so they are blanked before the
    // deletes below; otherwise it would later call into freed memory.
    for (const CBilliardSEBase* set : sets)
        if (voice != nullptr && set != nullptr) voice->ForgetSet(set);
    delete m_companion;
    delete m_secondRival;
    delete m_opponent;
    delete m_player;
    delete m_game;
}

void CBilliardSoundSets::CreateCompanionSets() {
    // Each set is built only when missing, so calling this again neither leaks nor reloads.
    if (m_secondRival == nullptr) m_secondRival = new CBilliardSERival(0, 1);
    if (m_companion == nullptr) m_companion = new CBilliardSETamsel;
}

bool CBilliardSoundSets::AreLoaded() const {
    const CBilliardSEBase* sets[5] = {m_game, m_player, m_opponent, m_secondRival, m_companion};
    // A set that has not been created does not hold up the answer, so sets added later need a new
    // check.
    for (const CBilliardSEBase* set : sets)
        if (set != nullptr && !set->IsLoaded()) return false;
    return true;
}

void CBilliardSoundSets::SetOpponent(int32_t voiceSet, int32_t twoPlayerCharacter, bool twoPlayer, int32_t owns, bool bind) {
    if (CBilliardTaskPlayVoice* voice = billiard_sound::VoiceTask(); voice != nullptr && m_opponent != nullptr)
        voice->ForgetSet(m_opponent);
    // Runs after ForgetSet, since the old voice may still be speaking or queued. Deleting null on
    // the first call is harmless.
    delete m_opponent;
    m_opponentIsPlayer = twoPlayer ? 1 : 0;
    m_opponentVoiceSet = voiceSet;
    // A protagonist's voice builds its table in its constructor and loads its own sheets, so owns
    // and bind have no effect on this branch.
    if (twoPlayer) {
        m_opponent = new CBilliardSEPlayer(twoPlayerCharacter);
        return;
    }
    m_opponent = new CBilliardSERival(voiceSet, owns);
    if (bind) m_opponent->BindCueTable();
}

void CBilliardSoundSets::BindCueTables() {
    // Does nothing for a protagonist's voice, whose BindCueTable is the empty base version.
    if (m_opponent != nullptr) m_opponent->BindCueTable();
    if (m_secondRival != nullptr) m_secondRival->BindCueTable();
}

}  // namespace mng_billiard
