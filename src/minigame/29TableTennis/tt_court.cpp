/*
 * Places the table and its two sides in world space, reads the match settings from scenario state,
 * and turns hostess or protagonist indices into rows of one character table. The chosen row is
 * copied into a player's creation record, and the lookups by row go through one clamp, so a bad
 * index ends at row 0. The settings object publishes itself in g_TTennis, where the counters of
 * the rotating heat picks also live.
 */
#include "src/minigame/29TableTennis/tt_court.h"

#include <cmath>

#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"

namespace {
constexpr float kTTennisTableCentreZ = 10.0f;
constexpr float kTTennisSideDistance = 1.62f;

// The hostess rows' model names and every display name are asset and string data; the names here follow
// the rows' pattern and are empty until the string table gives them.
#define TT_GUEST(base) {base, base "_hadake01", base "_hadake02"}
// Other functions here refer to rows by position, so moving or inserting a row changes who is
// picked. Rows 0-3 have a single model and null in the other two places; the rest have three. Each
// row has its own mask bit.
const TTennisCharacterRow kTTennisCharacters[kTTennisCharacterRows] = {
    {{"c_cm_hodan_yukata", nullptr, nullptr}, 0, 0, 16, 0, 0x2, "", 4},
    {{"c_cm_sekimon_yukata", nullptr, nullptr}, 1, 0, 17, 0, 0x4, "", 4},
    {{"c_cm_torigai_yukata", nullptr, nullptr}, 2, 0, 18, 0, 0x8, "", 4},
    {{"c_cm_minegawa_yukata", nullptr, nullptr}, 3, 0, 19, 0, 0x10, "", 4},
    {TT_GUEST("c_at_cpu_yukata"), 14, 1, 20, 1, 0x20, "", 4},
    {TT_GUEST("c_at_hostess00_yukata"), 4, 1, 20, 1, 0x40, "", 4},
    {TT_GUEST("c_at_hostess01_yukata"), 5, 1, 20, 1, 0x1000, "", 4},
    {TT_GUEST("c_at_hostess02_yukata"), 6, 1, 20, 1, 0x200, "", 4},
    {TT_GUEST("c_at_hostess03_yukata"), 7, 1, 20, 1, 0x2000, nullptr, 0},
    {TT_GUEST("c_at_hostess04_yukata"), 8, 1, 20, 1, 0x400, "", 4},
    {TT_GUEST("c_at_hostess05_yukata"), 9, 1, 20, 1, 0x100, "", 4},
    {TT_GUEST("c_at_hostess06_yukata"), 10, 1, 20, 1, 0x80, "", 4},
    {TT_GUEST("c_at_hostess07_yukata"), 11, 1, 20, 1, 0x800, "", 4},
    {TT_GUEST("c_at_hostess08_yukata"), 12, 1, 20, 1, 0x4000, nullptr, 1},
    {TT_GUEST("c_at_hostess09_yukata"), 13, 1, 20, 1, 0x8000, nullptr, 2},
};
#undef TT_GUEST

int32_t TTennisClampRow(int32_t row) { return row >= 0 && row < kTTennisCharacterRows ? row : 0; }

// count must not be zero. The counter belongs to the caller and is stored already wrapped, so
// three values give indices 0, 1, 2, 0.
int32_t TTennisNextPick(uint32_t& counter, const int32_t* values, uint32_t count) {
    // Walks the table round: the first pick is the table's first value.
    const int32_t value = values[counter % count];
    counter = (counter + 1) % count;
    return value;
}
}  // namespace

// Local x runs along world -z and local z along world x, so the local point (0.5, 0, 1) lands at
// world (1, 0, 9.5).
TTennisFrame GetTTennisTableMatrix() {
    return {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, kTTennisTableCentreZ, 1}}};
}

// Side 0 stands at x -1.62 facing +x and side 1 at x 1.62 facing -x, 0.25 behind their end lines.
// Any value other than 1 counts as side 0.
TTennisFrame GetTTennisSideTransform(int32_t side) {
    const float f = side == 1 ? -1.0f : 1.0f;
    TTennisFrame t{};
    t.axis[0] = {0, 0, -f, 0};
    t.axis[1] = {0, 1, 0, 0};
    t.axis[2] = {f, 0, 0, 0};
    t.axis[3] = {-kTTennisSideDistance * f, 0, kTTennisTableCentreZ, 1};
    return t;
}

MGBattingVec GetTTennisTablePoint(int32_t side, float u, float v) {
    const float s = side == 1 ? -1.0f : 1.0f;
    const float x0 = kTTennisTableHalfWidth * s, x1 = -kTTennisTableHalfWidth * s;
    const float z0 = 0.0f, z1 = -kTTennisTableHalfLength * s;
    const float lx = x0 + (x1 - x0) * u;
    const float lz = z0 + (z1 - z0) * v;
    return {lz, kTTennisTableHeight, kTTennisTableCentreZ - lx, 1.0f};
}

// Height is ignored and the edges count as on the table.
bool IsOnTTennisTable(MGBattingVec p) {
    // In the table frame x runs along world -z and z along world x.
    const float lx = -(p.z - kTTennisTableCentreZ);
    const float lz = p.x;
    return std::fabs(lx) <= kTTennisTableHalfWidth && std::fabs(lz) <= kTTennisTableHalfLength;
}

void GetTTennisIntroOrigin(MGBattingVec* position, int32_t* angle) {
    if (position != nullptr) *position = {0, 0, 0, 0};
    if (angle != nullptr) *angle = 0;
}

int32_t GetTTennisLevel() {
    if (CScenarioState::TestNamedFlag(1263, 1) != 0) return 0;
    if (CScenarioState::TestNamedFlag(1264, 1) != 0) return 1;
    if (CScenarioState::TestNamedFlag(1265, 1) != 0) return 2;
    return 0;
}

MGTTennisSettings::MGTTennisSettings() {
    hostessIndex = GetActiveHostessIndex();
    protagonist = GetCurrentProtagonist();
    rankingGame = CScenarioState::TestNamedFlag(1051, 1) != 0 ? 1 : 0;
    level = GetTTennisLevel();
    g_TTennis.settings = this;
}

// Clears the entry only while it still points here, so a newer settings object stays registered
// when an older one goes.
MGTTennisSettings::~MGTTennisSettings() {
    if (g_TTennis.settings == this) g_TTennis.settings = nullptr;
}

// Only forgets the pointer; the object itself is not destroyed.
void ClearTTennisSettings() { g_TTennis.settings = nullptr; }

const TTennisCharacterRow& GetTTennisCharacterRow(int32_t row) { return kTTennisCharacters[TTennisClampRow(row)]; }

// Null also comes back for models 1 and 2 of rows 0-3, so a caller has to expect it.
const char* GetTTennisCharacterModel(int32_t row, int32_t i) {
    return i >= 0 && i < 3 ? GetTTennisCharacterRow(row).models[i] : nullptr;
}

const char* GetTTennisCharacterName(int32_t row) {
    const TTennisCharacterRow& r = GetTTennisCharacterRow(row);
    if (r.nameKind == 4) return r.name;
    return GetCabaikuGirlName(static_cast<uint32_t>(r.nameKind));
}

uint32_t GetTTennisCharacterMask(int32_t row) { return GetTTennisCharacterRow(row).mask; }

// Index 10 has no opponent row of its own and falls to row 0, as any index outside 0-11 does.
// Index 11 gives row 4.
int32_t GetTTennisOpponentRow(int32_t hostessIndex) {
    static const int32_t rows[12] = {5, 11, 10, 7, 9, 12, 6, 8, 13, 14, 0, 4};
    return hostessIndex >= 0 && hostessIndex < 12 && hostessIndex != 10 ? rows[hostessIndex] : 0;
}

int32_t GetTTennisOpponentHActNumber(int32_t hostessIndex) {
    static const int32_t numbers[12] = {1, 6, 5, 3, 7, 4, 2, 9, 8, 10, 0, 11};
    return hostessIndex >= 0 && hostessIndex < 12 ? numbers[hostessIndex] : 0;
}

int32_t GetTTennisProtagonistRow(int32_t protagonist) { return protagonist >= 1 && protagonist <= 3 ? protagonist : 0; }

const char* GetTTennisProtagonistModel(int32_t protagonist) {
    return GetTTennisCharacterModel(GetTTennisProtagonistRow(protagonist), 0);
}

// Copies only what belongs to the character; side, transform and scale stay as they were.
int32_t TTennisPlayerParam::SetCharacter(int32_t row) {
    const TTennisCharacterRow& r = GetTTennisCharacterRow(row);
    modelName = r.models[0];
    for (int i = 0; i < 3; ++i) modelNames[i] = r.models[i];
    voiceCharacter = r.voiceCharacter;
    soundKind = r.soundKind;
    characterNumber = r.characterNumber;
    motionVariant = r.motionVariant;
    return motionVariant;
}

// Opponents get a fixed scale, while SetProtagonistCharacter leaves the record's scale untouched.
int32_t TTennisPlayerParam::SetOpponentCharacter(int32_t hostessIndex) {
    scale = 0.89f;
    return SetCharacter(GetTTennisOpponentRow(hostessIndex));
}

int32_t TTennisPlayerParam::SetProtagonistCharacter(int32_t protagonist) {
    return SetCharacter(GetTTennisProtagonistRow(protagonist));
}

// Gives 3, 2, 1 and then 3 again; the counter is global, so a new match carries on where the last
// pick stopped.
int32_t NextTTennisStrikerHeatRow() {
    static const int32_t rows[3] = {3, 2, 1};
    return TTennisNextPick(g_TTennis.strikerRowPick, rows, 3);
}

int32_t NextTTennisReactionHeatRow() {
    static const int32_t rows[4] = {7, 6, 5, 4};
    return TTennisNextPick(g_TTennis.reactionRowPick, rows, 4);
}

int32_t NextTTennisFinishHeatRow() {
    static const int32_t rows[3] = {10, 9, 8};
    return TTennisNextPick(g_TTennis.finishRowPick, rows, 3);
}
