/*
 * Offers street assignments to protagonist 3, starts one when its trigger or the player's approach
 * calls for it, and scrolls its text through a small window. Update works by state: 0 waits for
 * the table, 1 searches, 2 has an assignment running, 3 cools down until the next pick. ReadRows
 * parses the conversation action's table into m_rows, ChooseSpots points spots at those rows and
 * current points into spots, so spots are reset before rows are read again. Progress is kept in
 * each row's scenario flag group. Clock ticks, a game restart, Complete, Abort and Unblock act on
 * the same state between updates.
 */
#include "src/action/action_encount_mission.h"

#include <algorithm>
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/file/file_fixup.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {
namespace encount_mission {

// The two slots are named flags whose groups fence a stage's assignment groups from outside. If
// slot 64 lay in group 200 and slot 65 in group 210, Init would take groups 201 to 209.
struct StageRow {
    int32_t firstSlot, lastSlot, stageId;
};
constexpr StageRow kStageRows[2] = {{64, 65, 0}, {66, 67, 140}};
constexpr int32_t kBlocked = 856;
constexpr int32_t kCancelled = 1411;
constexpr int32_t kVariantSlot = 63;
constexpr int32_t kCompletedCounter = 2;
// Squared distances, to match DistanceSq: 1600 stands for 40 units and 2500 for 50.
constexpr float kSearchNear = 1600.0f, kSearchFar = 2500.0f;
// Compared with timer, which grows by frameStep, so 7200 means 7200 updates at a step of 1.0.
constexpr float kLongTime = 10800.0f, kCooldown = 7200.0f;

bool Named(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }
// A negative bit reads as clear here and is ignored by Set, so callers need no check when LastBit
// answers -1 for a group without flags.
bool Bit(int32_t group, int32_t bit) { return bit >= 0 && CScenarioState::TestFlag(group, bit, 1) != 0; }
void Set(int32_t group, int32_t bit, bool on) {
    if (bit >= 0) CScenarioState::SetFlag(group, bit, on);
}
// Bit 0 of an assignment's group means started, its last bit completed; the bit before the last one marks an
// assignment a script finished, which a restart of the game completes. The bits count by the group's own size.
int32_t LastBit(int32_t group) { return CScenarioState::GroupFlagCount(group) - 1; }
// In a group of 8 flags, bit 0 is started, bit 6 finished by a script and bit 7 completed.
bool Completed(int32_t group) { return Bit(group, LastBit(group)); }
void MarkCompleted(int32_t group) { Set(group, LastBit(group), true); }
void ClearGroup(int32_t group) {
    for (int32_t b = 0; b < CScenarioState::GroupFlagCount(group); ++b) Set(group, b, false);
}
// The conversation data (action 37) holds what the assignments are made of: their table (its trouble
// encounters), the talk points that place their spots (the records of the stage's placement), and the talk
// player and busy word that hold the assignments back while a talk runs.
CCCC* Conversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }
// The converted table image as its loader delivered it, and its size; null until it has loaded.
const uint8_t* TableImage(const CCCC* c, uint32_t* size) {
    const CFileCCCTroubleEncount* file = c != nullptr ? c->troubleFile : nullptr;
    // The image counts only while the loader's buffer is the one the conversation data points to;
    // a mismatch is answered like a table that has not loaded.
    if (file == nullptr || c->troubleData == nullptr || file->data != c->troubleData) return nullptr;
    *size = file->size;
    return static_cast<const uint8_t*>(file->data);
}
// A talk point is the placement record with the key as its id; its position is the record's.
bool FindTalkPoint(CCCC* c, uint32_t key, float* position) {
    // c must not be null here; ChooseSpots tests the conversation before its first lookup.
    const WandererTalkEntry* e = FindTalkEntryById(c->talkDb, key);
    return e != nullptr && TalkRecordPosition(*c, e->record, position);
}
int32_t CurrentStage() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return stage != nullptr ? stage->GetStageId() : -1;
}
float DistanceSq(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
// Shift-JIS lead bytes. The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, which
// must not swallow the byte after them.
bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace encount_mission
}  // namespace

// The rows keep pointers into the image for their texts, so d must outlive them. On failure rows
// is left empty, never half filled.
bool ReadEncountTable(const uint8_t* d, uint32_t size, std::vector<EncountRow>* rows) {
    using file_fixup::Fits;
    using file_fixup::Load16;
    using file_fixup::Load32;
    rows->clear();
    if (d == nullptr || size < 8) return false;
    const uint32_t count = Load32(d);
    // Offsets count from the field that holds them: a 4 stored at byte 4 puts the first row at
    // byte 8. The value is signed, hence the 64-bit sum and the test for a negative result.
    const int64_t at = 4 + int64_t(int32_t(Load32(d + 4)));
    if (at < 0 || !Fits(uint64_t(at), uint64_t(count) * kEncountRowBytes, size)) return false;
    // Resolves a text offset, also relative to its own field: 24 stored at byte 40 gives a text at
    // byte 64. The terminating zero must lie inside the image, because later code reads the text
    // as a plain C string.
    auto text = [&](uint64_t field, const char** out) {
        const int64_t t = int64_t(field) + int64_t(int32_t(Load32(d + field)));
        if (t < 0 || uint64_t(t) >= size || std::memchr(d + t, 0, size - uint64_t(t)) == nullptr) return false;
        *out = reinterpret_cast<const char*>(d + t);
        return true;
    };
    std::vector<EncountRow> out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = uint64_t(at) + uint64_t(i) * kEncountRowBytes;
        EncountRow row{};
        row.flagGroup = Load16(d + r);
        row.spot = d[r + 2];
        row.pointKey = Load32(d + r + 4);
        // One bad text rejects the whole table, even if the rows before it were good.
        if (!text(r + 8, &row.title) || !text(r + 12, &row.second)) return false;
        row.triggerGroup = Load16(d + r + 16);
        row.triggerBit = Load16(d + r + 18);
        row.doneGroup = Load16(d + r + 20);
        row.doneBit = Load16(d + r + 22);
        // The spot indexes fixed arrays in ChooseSpots, so a row beyond them must not get through.
        if (row.spot >= kEncountSpots) continue;  // no such spot
        out.push_back(row);
    }
    *rows = std::move(out);
    return true;
}

// Estimates the width without a font. Tags take no room, a two-byte character takes a full width
// and other bytes half: at a full width of 24, one two-byte character and two letters give 24 + 12
// + 12 = 48. An unclosed tag hides the rest of the text, and null gives 0.
int32_t EncountTextWidth(const char* text) {
    int32_t w = 0;
    for (const char* p = text; p != nullptr && *p != '\0';) {
        if (*p == '<') {
            while (*p != '\0' && *p != '>') ++p;
            if (*p == '>') ++p;
            continue;
        }
        if (encount_mission::IsLead(uint8_t(*p)) && p[1] != '\0') {
            w += kEncountFullWidth;
            p += 2;
        } else {
            w += kEncountFullWidth / 2;
            ++p;
        }
    }
    return w;
}

namespace {
namespace encount_mission {

constexpr int32_t kCueCategory = 18;
constexpr uint32_t kWindowPriority = 0xF000;
constexpr float kWindowCorner = 24.0f;
// One less than kWindowPriority, as 0xF000 is 61440.
constexpr float kTextPriority = 61439.0f;
constexpr int32_t kTextLayout = kFontAlignLeft | kFontAlignTop;
constexpr const char* kFullWidthSpace = "\x81\x40";

// The end of the tags that start at p (p itself when none does).
const char* SkipTags(const char* p) {
    // Tags may follow one another directly, so this loops; an unclosed one runs to the end of the
    // text, which the callers take as no more characters.
    while (*p == '<') {
        const char* close = std::strchr(p, '>');
        if (close == nullptr) return p + std::strlen(p);
        p = close + 1;
    }
    return p;
}
// The end of the character at p, taken whole (one byte or a lead byte with its trail byte).
const char* CharEnd(const char* p) { return IsLead(uint8_t(*p)) && p[1] != '\0' ? p + 2 : p + 1; }

// Width of bytes [begin, end) of a text as the ticker draws them: with the font when there is one.
int32_t Measure(const char* begin, const char* end) {
    char part[CFont::kTextCapacity];
    // Longer parts are measured only up to the buffer's capacity.
    const size_t n = std::min(size_t(end - begin), sizeof part - 1);
    std::memcpy(part, begin, n);
    part[n] = '\0';
    return g_pFont != nullptr ? int32_t(g_pFont->GetTextWidth(part)) : EncountTextWidth(part);
}

}  // namespace encount_mission
}  // namespace

// Splits the text, whose left end is at x, into a head to leave out and a part to draw. If x is 50
// left of the window's left edge and characters are 24 wide, two fit in the 50: headWidth is 48
// and drawing starts with the third character at x + 48. The results are byte offsets into text,
// and null gives an empty cut.
EncountTickerCut CutEncountTicker(const char* text, int32_t x) {
    using namespace encount_mission;
    EncountTickerCut cut{0, 0, 0};
    if (text == nullptr) return cut;
    // The head has scrolled out past the window's left edge: whole characters, as many as fit left of it.
    const char* head = text;
    if (x < kEncountTickerEnd) {
        for (const char* p = text;;) {
            const char* c = SkipTags(p);
            if (*c == '\0') break;
            const char* next = CharEnd(c);
            // Measured from the start of the text each time, so the font sees the tags before this
            // character as well.
            const int32_t w = Measure(text, next);
            if (w > kEncountTickerEnd - x) break;
            head = next;
            cut.headWidth = w;
            p = next;
        }
    }
    // The visible part runs up to the window's right edge; the character that would reach it is cut.
    const char* end = head;
    for (const char* p = head;;) {
        const char* c = SkipTags(p);
        if (*c == '\0') {
            end = c;
            break;
        }
        const char* next = CharEnd(c);
        // Ending at c rather than p keeps the tags in front of the cut character but never half of
        // a two-byte one.
        if (x + cut.headWidth + Measure(head, next) >= kEncountTickerStart) {
            end = c;
            break;
        }
        end = next;
        p = next;
    }
    cut.visibleStart = size_t(head - text);
    cut.visibleBytes = size_t(end - head);
    return cut;
}

CActionEncountMission::CActionEncountMission(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionEncountMission::~CActionEncountMission() { DropTitle(true); }

// Asked by both Update and Draw. While it is false the timer and the ticker stand still and
// nothing is drawn, but a running title is kept and goes on afterwards.
bool CActionEncountMission::IsActive() {
    if (GetCurrentProtagonist() != 3 || IsScreenFadeRunning() != 0 || IsMissionFlagBit31() == 0) return false;
    if (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) return false;
    if (GetCurrentMission() == nullptr || IsMissionNotFinishing() != 0) return false;
    // Story flags still waiting in the queue may end or reroute the street; nothing starts until they land.
    if (CScenarioState::QueuedCount() != 0) return false;
    const CCCC* talk = encount_mission::Conversation();
    if (talk == nullptr || talk->talkPlayer != nullptr || talk->m_busyWord != 0) return false;
    return IsCoinLockerHuntActive() == 0;
}

// Answers -1 for a stage without assignments; callers must test that before using it as an index.
int32_t CActionEncountMission::StageRowOf(int32_t stage) const {
    for (int32_t r = 0; r < 2; ++r)
        if (encount_mission::kStageRows[r].stageId == stage) return r;
    return -1;
}

// With roofsCount, stages 84 and 86 pass for stage 0. Texts may go on there, while the checks that
// measure the distance to a spot pass false and want the stage itself.
bool CActionEncountMission::OnEncounterStage(bool roofsCount) const {
    int32_t stage = encount_mission::CurrentStage();
    if (roofsCount && (stage == 84 || stage == 86)) stage = 0;
    return stage == stageId;
}

// position needs room for four floats and heading may be null. When there is no player, neither is
// written.
bool CActionEncountMission::PlayerPlace(float* position, int32_t* heading) const {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return false;
    EntityVec4 p;
    player->GetPosition(&p);
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    position[3] = p.w;
    if (heading != nullptr) *heading = player->GetAngle();
    return true;
}

// Parses only when the conversation data holds another table than last time. m_table is cleared
// first, so a failed read is tried again on the next call.
bool CActionEncountMission::ReadRows() {
    uint32_t size = 0;
    const uint8_t* table = encount_mission::TableImage(encount_mission::Conversation(), &size);
    if (table == m_table && table != nullptr) return true;
    m_table = nullptr;
    if (table == nullptr || !ReadEncountTable(table, size, &m_rows)) {
        m_rows.clear();
        return false;
    }
    m_table = table;
    return true;
}

// Leaves state at 0 until both the scenario state and the table are ready, so Update and the event
// handlers can simply call it again. A pick that OnClockTick could not make earlier is made up for
// here.
bool CActionEncountMission::Init() {
    if (!CScenarioState::IsReady() || !ReadRows()) return false;
    for (int32_t r = 0; r < 2; ++r) {
        groupFirst[r] = CScenarioState::GetNamedFlag(encount_mission::kStageRows[r].firstSlot).group + 1;
        groupLast[r] = CScenarioState::GetNamedFlag(encount_mission::kStageRows[r].lastSlot).group - 1;
    }
    state = 1;
    timer = 0.0f;
    if (repickPending != 0) {
        ChooseSpots();
        RollVariant();
        repickPending = 0;
    }
    return true;
}

void CActionEncountMission::ResetSpots() {
    for (Spot& s : spots) s = Spot{};
    current = nullptr;
    stageId = 0;
    ticks = 0;
    DropTitle(true);
}

// Old spots go first, before any early return, so a blocked or unlisted stage ends up with nothing
// on offer, and no spot still points at rows that ReadRows may replace.
void CActionEncountMission::ChooseSpots() {
    using namespace encount_mission;
    ResetSpots();
    if (GetCurrentProtagonist() != 3 || Named(kBlocked) || Named(kCancelled) || !Named(1180)) return;
    // 1181 holds everything back until 1182 is set, and 1183 does the same until 1184.
    if ((Named(1181) && !Named(1182)) || (Named(1183) && !Named(1184))) return;
    const int32_t r = StageRowOf(CurrentStage());
    if (r < 0) return;
    CCCC* talk = Conversation();
    // The rows are read again when the conversation data holds another table (none: nothing is offered).
    if (talk == nullptr || !ReadRows()) return;
    auto inRange = [&](int32_t g) { return g >= groupFirst[r] && g <= groupLast[r]; };
    // A triggered assignment whose trigger is set and whose done flag is clear is offered alone.
    for (int32_t g = groupFirst[r]; g <= groupLast[r]; ++g) {
        // The outer loop runs over groups, so the lowest group that qualifies wins whatever the
        // order of rows in the table.
        for (const EncountRow& row : m_rows) {
            if (row.flagGroup != g || !IsTriggered(&row)) continue;
            float position[4];
            if (!Bit(row.triggerGroup, row.triggerBit) || Bit(row.doneGroup, row.doneBit) ||
                !FindTalkPoint(talk, row.pointKey, position))
                continue;
            Spot& s = spots[row.spot];
            std::memcpy(s.position, position, sizeof position);
            s.row = &row;
            return;
        }
    }
    const EncountRow* candidates[kEncountSpots][kEncountCandidatesPerSpot] = {};
    int32_t counts[kEncountSpots] = {};
    for (const EncountRow& row : m_rows) {
        if (!inRange(row.flagGroup) || IsTriggered(&row)) continue;
        // The last two spots started on this stage sit out, so assignments move around the street.
        if (row.spot == recentSpots[r][0] || row.spot == recentSpots[r][1]) continue;
        // Rows beyond a spot's capacity are dropped in table order.
        if (counts[row.spot] < kEncountCandidatesPerSpot) candidates[row.spot][counts[row.spot]++] = &row;
    }
    for (int32_t s = 0; s < kEncountSpots; ++s) {
        if (counts[s] == 0) continue;
        int32_t open = 0;
        // Moves the uncompleted candidates to the front in place; open never passes i, so no entry
        // is overwritten before it is read. With A completed and B and C not, the list becomes B,
        // C and the count 2.
        for (int32_t i = 0; i < counts[s]; ++i)
            if (!Completed(candidates[s][i]->flagGroup)) candidates[s][open++] = candidates[s][i];
        if (open == 0) {
            // Every assignment of the spot is done: all are offered again.
            ScenarioHooksOff quiet;
            for (int32_t i = 0; i < counts[s]; ++i) ClearGroup(candidates[s][i]->flagGroup);
        } else {
            counts[s] = open;
        }
    }
    for (int32_t s = 0; s < kEncountSpots; ++s) {
        if (counts[s] == 0) continue;
        const uint32_t x = uint32_t(Random15());
        // With a random value of 100 and four candidates, 100 / 3 is 33 and 33 % 4 picks index 1.
        const EncountRow* row = candidates[s][(x / 3) % uint32_t(counts[s])];
        float position[4];
        // A spot whose talk point is not found stays empty, and Search skips it.
        if (!FindTalkPoint(talk, row->pointKey, position)) continue;
        std::memcpy(spots[s].position, position, sizeof position);
        spots[s].row = row;
    }
}

// Exactly one of three neighbouring flags ends up set: a random value of 40 gives 40 >> 3 = 5 and
// 5 % 3 = 2, the third flag. All three are cleared first so the previous choice does not linger.
void CActionEncountMission::RollVariant() {
    const ScenarioFlagRef v = CScenarioState::GetNamedFlag(encount_mission::kVariantSlot);
    if (v.group < 0) return;
    ScenarioHooksOff quiet;
    for (int32_t i = 0; i < 3; ++i) encount_mission::Set(v.group, v.bit + i, false);
    encount_mission::Set(v.group, v.bit + int32_t((uint32_t(Random15()) >> 3) % 3), true);
}

// The title owns its window, so the window is deleted first. The text itself belongs to the table
// image and is not freed. ShowText passes false because it sets the pending text itself.
void CActionEncountMission::DropTitle(bool clearPending) {
    if (title != nullptr) delete title->window;
    delete title;
    title = nullptr;
    if (clearPending) {
        pendingText = nullptr;
        pendingMode = 0;
    }
}

// Replaces a running title at once. passes is how often the text crosses the window, with 0
// meaning until it is dropped; mode 0 plays the shown cue, others the let-go cue.
void CActionEncountMission::ShowText(const char* text, int32_t mode, int32_t passes) {
    DropTitle(false);
    int32_t width = EncountTextWidth(text);
    int32_t charWidth = kEncountFullWidth;
    if (g_pFont != nullptr) {
        // Measured as the ticker draws it.
        g_pFont->ResetDrawState();
        width = int32_t(g_pFont->GetTextWidth(text != nullptr ? text : ""));
        charWidth = int32_t(g_pFont->GetTextWidth(encount_mission::kFullWidthSpace));
    }
    // The ticker and its window are message memory, whatever category the action itself lives in.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    title = new EncountTitle{text, width, charWidth, 0, passes, kEncountTickerStart, 0, new CSprPopupWindow()};
    vqd::heap_pop_category();
    pendingText = text;
    pendingMode = mode;
    const uint32_t cue = mode == 0 ? kEncountCueShown : kEncountCueLetGo;
    cues.push_back(cue);
    snd_cue::Play(cue, nullptr, 0, encount_mission::kCueCategory);
}

void CActionEncountMission::CreateDrawNode() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    new CDrawEncountMission(this);
    vqd::heap_pop_category();
}

void CActionEncountMission::Draw() {
    if (!IsActive() || state == 0 || title == nullptr || title->finished != 0) return;
    CFont* font = g_pFont;
    if (font != nullptr) font->ResetDrawState();
    const EncountTickerCut cut = CutEncountTicker(title->text, title->x);
    if (title->window != nullptr) {
        title->window->SetPosition(kEncountWindowX, kEncountWindowY, encount_mission::kWindowPriority);
        title->window->SetCornerSize(encount_mission::kWindowCorner);
        // The window is sized for three full-width characters plus a margin.
        title->window->SetSize(float(3 * title->charWidth) + kEncountWindowExtra, kEncountWindowHeight);
        title->window->Draw();
    }
    if (font == nullptr || title->text == nullptr) return;
    char visible[CFont::kTextCapacity];
    const size_t n = std::min(cut.visibleBytes, sizeof visible - 1);
    std::memcpy(visible, title->text + cut.visibleStart, n);
    visible[n] = '\0';
    font->m_z = encount_mission::kTextPriority;
    // The head is not drawn, so the rest is moved right by its width and each character keeps its
    // place as the text scrolls.
    font->m_x = title->x + cut.headWidth;
    font->m_y = kEncountTextY;
    font->m_align = encount_mission::kTextLayout;
    font->DrawText(visible);
}

// Either moves the running title or, when there is none, waits to show the pending text. The step
// is fixed per call and not scaled by frameStep. A finished title clears the pending text too, or
// it would be shown again.
void CActionEncountMission::Ticker() {
    if (title != nullptr) {
        if (title->finished == 0) {
            title->x -= kEncountTickerStep;
            // The text has left the window entirely; one 200 wide wraps once x is more than 200
            // left of the left edge.
            if (title->x < kEncountTickerEnd - title->textWidth) {
                title->x = kEncountTickerStart;
                ++title->passes;
            }
            if (title->passesWanted != 0 && title->passes >= title->passesWanted) title->finished = 1;
        }
        if (title->finished != 0) DropTitle(true);
        return;
    }
    if (pendingText == nullptr) return;
    // Counts down to exactly 0, which the next line tests: from 8.0 at a step of 1.0 that takes
    // eight calls.
    pendingDelay = pendingDelay - frameStep > 0.0f ? pendingDelay - frameStep : 0.0f;
    if (pendingDelay == 0.0f && OnEncounterStage(true)) ShowText(pendingText, pendingMode, 2);
}

// The first spot that qualifies wins, and one call starts at most one. A triggered assignment
// starts wherever the player is.
void CActionEncountMission::Search() {
    float player[4];
    int32_t heading = 0;
    if (!PlayerPlace(player, &heading)) return;
    const Vec4f forward = RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, heading);
    for (int32_t i = 0; i < kEncountSpots; ++i) {
        Spot& s = spots[i];
        if (s.row == nullptr) continue;
        if (!IsTriggered(s.row)) {
            const float d = encount_mission::DistanceSq(s.position, player);
            // A ring, not a disc: a player already within 40 units of the spot does not start it,
            // only one between 40 and 50 units away.
            if (!(d > encount_mission::kSearchNear && d < encount_mission::kSearchFar)) continue;
            // Only a spot ahead of the player starts (the direction's sign is all the dot product needs).
            const float dot = (s.position[0] - player[0]) * forward.x + (s.position[1] - player[1]) * forward.y +
                              (s.position[2] - player[2]) * forward.z;
            if (!(dot > 0.0f)) continue;
        }
        current = &s;
        stageId = encount_mission::CurrentStage();
        clockAtStart = GetGameClockWord();
        ticks = 0;
        const int32_t r = StageRowOf(stageId);
        if (r >= 0) {
            // Drops the older entry: spots 3 and 5 followed by spot 1 leave 5 and 1.
            recentSpots[r][0] = recentSpots[r][1];
            recentSpots[r][1] = i;
        }
        // Cooldown and OnClockTick complete the group later if this bit is still set, so every
        // path that lets the assignment go must clear it.
        encount_mission::Set(s.row->flagGroup, 0, true);
        ShowText(s.row->title, 0, 2);
        state = 2;
        timer = 0.0f;
        return;
    }
}

// current and its row must be set. Clearing bit 0 keeps the group from being marked completed, so
// it can be offered again.
void CActionEncountMission::EndRunningRandom(bool) {
    encount_mission::Set(current->row->flagGroup, 0, false);
    DropTitle(true);
    ShowText(current->row->second, 1, 2);
    state = 3;
}

// A triggered assignment is never let go here; once late it shows its second text and starts
// counting afresh. A random one ends only when it is late and the player is more than 50 units
// from the spot on its own stage.
void CActionEncountMission::Running() {
    if (current == nullptr || current->row == nullptr) return;
    // ticks comes from OnClockTick and stops at 5, so this means five clock ticks.
    const bool late = timer > encount_mission::kLongTime || ticks > 4;
    if (IsTriggered(current->row)) {
        if (OnEncounterStage(true) && late) {
            timer = 0.0f;
            ticks = 0;
            ShowText(current->row->second, 0, 2);
        }
        return;
    }
    float player[4];
    if (!late || !OnEncounterStage(false) || !PlayerPlace(player, nullptr)) return;
    if (encount_mission::DistanceSq(current->position, player) > encount_mission::kSearchFar) EndRunningRandom(false);
}

void CActionEncountMission::Restart() {
    ChooseSpots();
    RollVariant();
    state = 1;
}

void CActionEncountMission::Cooldown() {
    if (timer < encount_mission::kCooldown) return;
    if (current != nullptr && current->row != nullptr && encount_mission::Bit(current->row->flagGroup, 0)) {
        float player[4];
        // While the player is still within 50 units of a finished assignment the next pick waits,
        // so the spots do not change around the player.
        if (OnEncounterStage(false) && PlayerPlace(player, nullptr) &&
            encount_mission::DistanceSq(current->position, player) < encount_mission::kSearchFar)
            return;
        encount_mission::MarkCompleted(current->row->flagGroup);
    }
    Restart();
    timer = 0.0f;
}

void CActionEncountMission::Update() {
    using namespace encount_mission;
    frameStep = GetTimeFactor();
    if (!IsActive()) {
        // Held at 8 while inactive, so a pending text appears only some time after play has
        // resumed.
        pendingDelay = 8.0f;
        return;
    }
    if (state == 0 && !Init()) return;
    if (Named(kBlocked) || Named(kCancelled)) {
        // A block lets a random assignment go but leaves a triggered one in state 2, with its
        // ticker standing still. The timer does not advance on this path either.
        if (state == 2 && current != nullptr && current->row != nullptr && !IsTriggered(current->row)) {
            Set(current->row->flagGroup, 0, false);
            DropTitle(true);
            pendingText = current->row->second;
            pendingMode = 1;
            state = 3;
        }
        if ((state == 2 || state == 3) && !(current != nullptr && IsTriggered(current->row))) Ticker();
        return;
    }
    auto finishCheck = [this] {
        // A finish request raised in state 2 stays pending until the assignment is over. The check
        // comes after Search and Cooldown, so it sees the state they have just set.
        if (finishRequest != 0 && (state == 1 || state == 3)) {
            state = 3;
            finishRequest = 0;
        }
    };
    switch (state) {
    case 1:
        Search();
        finishCheck();
        break;
    case 2:
        Ticker();
        Running();
        break;
    case 3:
        Ticker();
        Cooldown();
        finishCheck();
        break;
    default: break;
    }
    timer += frameStep;
}

void CActionEncountMission::OnClockTick() {
    // Stops at 5, enough for the tests for more than 4 ticks.
    ticks = ticks + 1 < 5 ? ticks + 1 : 5;
    if (state == 0) {
        Init();
        if (state == 0 && current == nullptr) {
            // The table is not ready, so the pick is left to the Init that succeeds.
            repickPending = 1;
            return;
        }
    }
    const bool changedClock = GetGameClockWord() != clockAtStart;
    // With nothing started, every tick picks new spots. In state 3 any one of time, ticks or a
    // changed clock word is enough and, unlike in Cooldown, the player's distance does not matter.
    // Restart clears current, so the check below then finds nothing to do.
    if (current == nullptr || (state == 3 && (timer > encount_mission::kCooldown || ticks > 4 || changedClock))) {
        if (current != nullptr && current->row != nullptr && encount_mission::Bit(current->row->flagGroup, 0)) {
            encount_mission::MarkCompleted(current->row->flagGroup);
        }
        Restart();
    }
    if (state == 2 && current != nullptr && current->row != nullptr && !IsTriggered(current->row) && changedClock &&
        OnEncounterStage(false)) {
        encount_mission::Set(current->row->flagGroup, 0, false);
        pendingText = current->row->second;
        pendingMode = 1;
        state = 3;
    }
}

// Settles assignments left open: those a script had finished become completed, the others lose all
// their flags and start over. Completed ones are left alone, as clearing them would offer them
// again.
void CActionEncountMission::OnGameRestart() {
    using namespace encount_mission;
    if (state == 0 && !Init()) return;
    {
        ScenarioHooksOff quiet;
        for (int32_t r = 0; r < 2; ++r) {
            for (int32_t g = groupFirst[r]; g <= groupLast[r]; ++g) {
                if (Completed(g)) continue;
                if (Bit(g, LastBit(g) - 1))
                    MarkCompleted(g);
                else
                    ClearGroup(g);
            }
        }
    }
    Restart();
    // Restart has just picked, so a pick still owed from an earlier tick would only repeat it.
    repickPending = 0;
    pendingDelay = 8.0f;
}

// Bit 0 stays set on purpose: the cooldown recognises the finished assignment by it and marks the
// group completed.
void CActionEncountMission::Complete() {
    DropTitle(true);
    CScenarioState::AddNamedCounter(encount_mission::kCompletedCounter, 1);
    ticks = 0;
    state = 3;
}

// Does nothing when the flag is already set. The flag must be set before ChooseSpots runs, which
// then empties the spots and offers nothing.
void CActionEncountMission::Abort() {
    if (encount_mission::Named(encount_mission::kCancelled)) return;
    CScenarioState::SetNamedFlag(encount_mission::kCancelled, 1);
    if (state == 1) {
        ChooseSpots();
        RollVariant();
    } else if (state == 2 && current != nullptr && current->row != nullptr) {
        // Clears the whole group rather than bit 0 alone, so progress made by scripts is lost too,
        // for triggered assignments as well.
        encount_mission::ClearGroup(current->row->flagGroup);
        ShowText(current->row->second, 1, 2);
        state = 3;
    }
}

void CActionEncountMission::Unblock() {
    if (!encount_mission::Named(encount_mission::kCancelled)) return;
    CScenarioState::SetNamedFlag(encount_mission::kCancelled, 0);
    // Goes through the cooldown instead of straight to searching, because Abort may have emptied
    // the spots and Cooldown ends with a new pick.
    state = 3;
}
