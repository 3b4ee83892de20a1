// The table's sound: the ambience stream, the interface and tile cues, and the table talk. Each seat has a
// voice set; the table's events make the characters speak, one line after another so that two never overlap.
#pragma once

#include <cstdint>

struct MjSpeechTask;

// A spoken line: its cue (0 none) and the balloon text's column in the table-talk texts (0 none).
struct MjVoiceLine {
    int32_t cue;
    uint32_t message;
};
constexpr int32_t kMjVoiceLines = 24;
struct MjVoiceSet {
    uint32_t sheet;
    MjVoiceLine lines[kMjVoiceLines];
};
// The voice set of an opponent-table entry (null past the table).
const MjVoiceSet* MjVoiceSetOf(int32_t opponentEntry);
constexpr uint32_t kMjNoSheet = 1771;

namespace mng_mahjong {
class CMjSE {
public:
    CMjSE();
    virtual ~CMjSE();
    // Whether the two table sheets and every seat's voice sheet can be played from.
    bool SheetsIn() const;
    uint32_t ambience = 0;
    int32_t idleSeat = 0, idleFrames = 0, idleLimit = 0;
    uint32_t seatSheet[4] = {kMjNoSheet, kMjNoSheet, kMjNoSheet, kMjNoSheet};
    const MjVoiceLine* seatVoices[4] = {};
    MjSpeechTask* seatSpeech[4] = {};
    struct Recent {
        int32_t seat, line;
    };
    Recent recent[4] = {{4, 24}, {4, 24}, {4, 24}, {4, 24}};
    int32_t recentNext = 0;
    // What was asked for last: the cue played and the table-talk event with its seat.
    uint32_t lastCue = 0xFFFFFFFFu;
    // Where the last cue was placed: lastCuePlaced is false for a cue played without a position.
    bool lastCuePlaced = false;
    float lastCueAt[3] = {};
    int32_t lastVoice = -1, lastVoiceSeat = -1;
};
}  // namespace mng_mahjong

// A queued line of one seat: it waits `delay` frames, plays its cue at the seat and shows its balloon for
// `duration` frames.
struct MjSpeechTask {
    int32_t state;  // 0 waiting, 1 start, 2 speaking, 3 done
    int32_t seat;
    const MjVoiceLine* line;
    int32_t remaining;
    int32_t duration;
    int32_t delay;
};

// Table-talk events, as the banners ask for them.
enum MjVoiceEvent : int32_t {
    kMjSayPon = 0, kMjSayChi, kMjSayKan, kMjSayRiichi, kMjSayDoubleRiichi, kMjSaySelfDraw, kMjSayRon,
};

inline bool MjSoundIsReady(const mng_mahjong::CMjSE* se) { return se != nullptr && se->SheetsIn(); }

// The cue-sheet service the sound object acquires its sheets from: the sound layer's, unless a test puts a
// recorder in its place (null restores the sound layer's).
struct MjSheetService {
    virtual ~MjSheetService() = default;
    virtual void Load(uint32_t sheet) const;
    virtual void Release(uint32_t sheet) const;
    virtual bool Ready(uint32_t sheet) const;
};
void MjSetSheetService(const MjSheetService* service);
// The interface sounds' sheet and the table's tile sounds' sheet.
constexpr uint32_t kMjInterfaceSheet = 1, kMjTileSoundSheet = 146;
void MjAttachSeatVoice(mng_mahjong::CMjSE* se, int32_t seat, int32_t opponentEntry);
void MjReleaseSeatVoices(mng_mahjong::CMjSE* se);
void MjPlaySE(uint32_t cue);
void MjPlayAtSeat(uint32_t cue, int32_t seat);
// One of the seat's usable lines of `mask` (line j is bit 31 - j) at random; null when there is none.
const MjVoiceLine* MjPickVoiceLine(mng_mahjong::CMjSE* se, int32_t seat, uint32_t mask);
// Between minSpeakers and maxSpeakers of the candidates speak, each after every line already queued.
void MjSpeak(mng_mahjong::CMjSE* se, const int32_t* seats, const MjVoiceLine* const* lines, int32_t count, int32_t minSpeakers,
             int32_t maxSpeakers, int32_t spread);
// The frame at which every queued line has ended.
int32_t MjSpeechQueueEnd(const mng_mahjong::CMjSE* se);
void MjStopSpeech(mng_mahjong::CMjSE* se, int32_t seat);
void MjSpeakGreetings(mng_mahjong::CMjSE* se);
void MjSayEvent(mng_mahjong::CMjSE* se, int32_t event, int32_t seat);
inline void MjSayPon(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayPon, seat); }
inline void MjSayChi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayChi, seat); }
inline void MjSayKan(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayKan, seat); }
inline void MjSayRiichi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayRiichi, seat); }
inline void MjSayDoubleRiichi(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSayDoubleRiichi, seat); }
inline void MjSaySelfDraw(mng_mahjong::CMjSE* se, int32_t seat) { MjSayEvent(se, kMjSaySelfDraw, seat); }
inline void MjSayRon(mng_mahjong::CMjSE* se) { MjSayEvent(se, kMjSayRon, -1); }
// A comment after a draw (lines 7 and 8), never the same seat and line twice within four comments.
void MjRandomComment(mng_mahjong::CMjSE* se, int32_t seat);
// Every frame of play for the active seat: the player taking long is urged on.
void MjIdleTalkStep(mng_mahjong::CMjSE* se, int32_t activeSeat);
void MjIdleTalkReset(mng_mahjong::CMjSE* se, int32_t seat);
// The protagonist's own voice on the result screen (only for the seat without a model).
void MjSayYaku(int32_t seat, int32_t yaku);
void MjSayDoraCount(int32_t seat, int32_t count);
void MjSayLimit(int32_t seat, int32_t rank);
void MjSayMultipleLimit(int32_t seat, int32_t multiple);
// The protagonist voice cue of a yaku (0 none).
uint32_t MjYakuVoiceCue(int32_t yaku);

// Cues of the table: sheet 1 holds the shared interface sounds, sheet 146 the tile sounds played at a seat.
constexpr uint32_t kMjCueCount = 0x00010002;  // the points counting up
constexpr uint32_t kMjCueMenu = 0x00010003;   // a menu or question opening
constexpr uint32_t kMjCueCursor = 0x00010001;
constexpr uint32_t kMjCueDraw = (146u << 16) | 89;
constexpr uint32_t kMjCueDiscard = (146u << 16) | 90;
constexpr uint32_t kMjCueStick = (146u << 16) | 91;
constexpr uint32_t kMjCueTurn = (146u << 16) | 92;  // a seat's turn begins after its draw
