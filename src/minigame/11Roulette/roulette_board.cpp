// The roulette bet board: what each spot covers and pays, the bets on the table and the betting and result
// jobs.
#include "src/minigame/11Roulette/roulette_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/gs/immediate_draw.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_rule.h"
#include "src/minigame/11Roulette/roulette_camera.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/number_text.h"

namespace mng_roulette {

namespace {
namespace roulette_board {

// The language that writes large numbers the western way, and the amount kind without a unit word.
constexpr int kBoardWesternLanguage = 3;
constexpr int32_t kBoardNumberOnly = 16;

struct CodeCell { uint8_t code, row, column; };
// The one cell that stores the bet of a spot covering several cells, or of a spot with a fixed
// place. Code 38 covers columns 2 to 9 of row 9, and its bet is kept at row 9, column 2. Apart
// from the last-resort code 64, an entry's cell must map back to its own code in BetGrid, or a
// stored bet would be scored as another spot.
constexpr CodeCell kSpotCells[] = {
    {37, 1, 0},  {0, 5, 0},   {38, 9, 2},   {39, 9, 10},  {40, 9, 18},  {41, 10, 2}, {42, 10, 6}, {43, 10, 10},
    {44, 10, 14}, {45, 10, 18}, {46, 10, 22}, {47, 0, 25}, {48, 3, 25}, {49, 7, 25}, {64, 9, 25}, {56, 4, 0},
    {57, 7, 1},  {58, 6, 1},  {59, 5, 1},   {60, 3, 1},   {61, 2, 1},   {62, 1, 1},  {63, 4, 1},  {54, 8, 1},
};

// Indexed by code minus 38. The factors include the stake itself, because placing a bet already
// took the chips: a factor of 2 on a bet of 100 pays 200 in total.
constexpr int32_t kOdds[26] = {3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 18, 18, 12, 9, 7, 6, 18, 18, 12, 18, 18, 12, 18, 12};

struct SnapRow { uint8_t from, to, row, column; };
// Wide spots are entered at a cell near their middle, not at the edge the step reached. Going
// right from 38 to 39 first meets column 10, and the row {38, 39, 9, 13} then moves the cursor to
// column 13. MoveByPad uses the end columns of these rows as its repeat limits, so change both
// together.
constexpr SnapRow kSnap[] = {
    {40, 38, 9, 5},  {39, 38, 9, 5},  {38, 39, 9, 13}, {40, 39, 9, 13}, {39, 40, 9, 21}, {38, 40, 9, 21},
    {46, 41, 10, 3}, {42, 41, 10, 3}, {41, 42, 10, 7}, {43, 42, 10, 7}, {42, 43, 10, 11}, {44, 43, 10, 11},
    {43, 44, 10, 15}, {45, 44, 10, 15}, {44, 45, 10, 19}, {46, 45, 10, 19}, {45, 46, 10, 23}, {41, 46, 10, 23},
    {0, 37, 1, 0},   {54, 37, 1, 0},  {56, 37, 1, 0},  {54, 0, 8, 0},   {37, 0, 7, 0},   {56, 0, 7, 0},
    {48, 47, 1, 25}, {49, 47, 1, 25}, {47, 48, 4, 25}, {49, 48, 4, 25}, {47, 49, 7, 25}, {48, 49, 7, 25},
};

struct CodeUV { uint8_t code; float u, v; };
// Positions on the cloth for the codes that CellPosition does not work out from row and column. A
// code that is in neither group ends up at 0, 0.
constexpr CodeUV kCodePositions[] = {
    {37, -0.04901242f, 0.10889778f}, {54, 0.0f, 0.43559116f},        {0, -0.04901242f, 0.32669336f},
    {38, 0.18896501f, 0.49339607f},  {39, 0.566895f, 0.49339607f},   {40, 0.94482505f, 0.49339607f},
    {41, 0.094482504f, 0.6034748f},  {42, 0.2834475f, 0.6034748f},   {43, 0.47241253f, 0.6034748f},
    {44, 0.66137755f, 0.6034748f},   {45, 0.8503425f, 0.6034748f},   {46, 1.0393076f, 0.6034748f},
    {47, 1.1861591f, 0.072598524f},  {48, 1.1861591f, 0.21779558f},  {49, 1.1861591f, 0.3629926f},
    {56, -0.04901242f, 0.21779558f}, {57, 0.0f, 0.3629926f},         {58, 0.0f, 0.2903941f},
    {59, 0.0f, 0.25409484f},         {60, 0.0f, 0.1814963f},         {61, 0.0f, 0.14519705f},
    {62, 0.0f, 0.072598524f},        {63, 0.0f, 0.21779558f},
};

// BoardNumberColour treats a number that is neither here nor a zero as black, so a missing entry
// would silently change sides.
constexpr int32_t kRed[18] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

bool InGrid(int32_t row, int32_t column) { return row >= 0 && row < kBoardRows && column >= 0 && column < kBoardColumns; }

// The number held by a cell, or -1 when the cell is not a number.
int32_t NumberAt(int32_t row, int32_t column) {
    // BetGrid answers kBetNoSpot outside the grid, which becomes -1 here. BetWins can therefore
    // look at neighbours beyond the edge without testing the range first.
    const int32_t code = BetGrid(row, column);
    return code <= kBetDoubleZero ? code : -1;
}

bool Among(int32_t number, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), number) != set.end();
}

// The numbers of rows 7, 5 and 1 of a column.
bool InStreet(int32_t column, int32_t number) {
    return NumberAt(7, column) == number || NumberAt(5, column) == number || NumberAt(1, column) == number;
}

CRouletteScene* Scene() { return CRouletteScene::Instance(); }
// The interface sounds are played by id, outside the table's sets.
void PlayInterface(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }
// The board's common cues go through the scene's common set, as the wheel's do.
void PlayCommon(int32_t cue, int32_t restart) {
    CRouletteScene* scene = Scene();
    if (scene != nullptr && scene->seCommon != nullptr) scene->seCommon->PlayCue(cue, restart);
}
// The ball's roll is hushed while a window over the board has the player's attention.
void RollVolume(float volume) {
    CRouletteScene* scene = Scene();
    if (scene != nullptr && scene->seCommon != nullptr) scene->seCommon->SetCueVolume(2, volume);
}

void AddChips(int32_t amount, uint32_t flags) {
    // A negative amount takes chips away. Zero, or having no save data, changes nothing.
    if (g_pSaveData != nullptr && amount != 0) g_pSaveData->AddCounter(kChipCounter, amount, flags, 0, kCurrentProtagonist);
}

int32_t ChipsHeld() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter) : 0; }

// A chip lies turned half round about the vertical axis; the cursor stands unturned.
constexpr float kHalfTurn[4] = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr float kNoTurn[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The parts of a stage mesh each scene pass draws: the material bits, and whether only the texture is set.
struct PassParts { int32_t pass; uint32_t bits; bool textureOnly; };
// A pass that is missing from this table draws no part at all, because DrawModel skips the rows of
// other passes.
constexpr PassParts kPassParts[] = {{10, 0x11, false}, {2, 0x33, false}, {4, 0x10, true}, {5, 0x20, true}};

// Draws a table entity's model at a table position, turned by a quaternion (x, y, z, w), in a scene pass.
void DrawModel(const CRouletteEntity* entity, float x, float y, float z, const float turn[4], int32_t pass) {
    if (entity == nullptr) return;
    const float qx = turn[0], qy = turn[1], qz = turn[2], qw = turn[3];
    // Rotation matrix of a unit quaternion for row vectors, with the position in the last row. For
    // kHalfTurn only y is 1, so the diagonal becomes -1, 1, -1: x and z are reversed and the
    // height is kept.
    const float world[4][4] = {
        {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw), 2 * (qx * qz - qy * qw), 0},
        {2 * (qx * qy - qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw), 0},
        {2 * (qx * qz + qy * qw), 2 * (qy * qz - qx * qw), 1 - 2 * (qx * qx + qy * qy), 0},
        {x, y, z, 1},
    };
    StagePartsSetWorldMatrix(world);
    StagePartsTraceEvent("mesh", entity->meshId);
    IStagePartMesh* mesh = mng_billiard::FindBilliardStageMesh(uint16_t(entity->meshId));
    if (mesh == nullptr) return;
    for (const PassParts& pp : kPassParts) {
        if (pp.pass != pass) continue;
        for (uint32_t part = 0; part < mesh->PartCount(); ++part) {
            // One shared bit is enough. In pass 2 the mask 0x33 takes a part that has bit 0x01,
            // 0x02, 0x10 or 0x20, so a part may be drawn in more than one pass.
            if ((mesh->PartMaterialAttribute(part) & pp.bits) == 0) continue;
            if (pp.textureOnly) mesh->ApplyPartTexture(part);
            else mesh->ApplyPartMaterial(part);
            StagePartsDrawPartItems(mesh, part);
        }
    }
}

// The mouse's board points, in screen pixels of the 1280 x 720 screen, with the cells they stand for.
struct MouseCell { MousePoint point; uint8_t row, column; };
// The three groups are searched separately, each for its own area of the screen. The first holds 6
// bands of 24 points plus 3 more, which makes 147.
struct MouseBoard {
    MouseCell inner[147];
    MouseCell zero[3];
    MouseCell outside[9];
};

MouseBoard BuildMouseBoard() {
    MouseBoard b{};
    // Six bands of the number rows (and the split rows between them), each running from its left to its right
    // edge over columns 1 to 24 in 23 equal steps.
    constexpr int32_t kBandY[6] = {231, 254, 280, 306, 333, 365};
    // Rows 3 to 5 hold the same number in columns 2 to 24, so the middle band stands for row 4
    // alone. Row 0 has no band.
    constexpr uint8_t kBandRow[6] = {1, 2, 4, 6, 7, 8};
    constexpr int32_t kBandLeft[6] = {610, 609, 608, 608, 607, 607};
    constexpr int32_t kBandRight[6] = {1080, 1090, 1100, 1110, 1121, 1132};
    int32_t at = 0;
    for (int32_t band = 0; band < 6; ++band)
        for (int32_t i = 0; i < 24; ++i) {
            // The first band runs from 610 to 1080: point 0 is at 610, point 1 at 630.43, rounded
            // to 630, and point 23 at exactly 1080. Point i stands for column i + 1.
            const float x = float(kBandLeft[band]) + float(kBandRight[band] - kBandLeft[band]) * float(i) / 23.0f;
            b.inner[at++] = {{int32_t(std::lround(x)), kBandY[band]}, kBandRow[band], uint8_t(1 + i)};
        }
    // The three spots of column 25 close the inner group, at indices 144 to 146, because
    // PointByMouse searches them together with the numbers.
    b.inner[at++] = {{1120, 231}, 1, 25};
    b.inner[at++] = {{1142, 281}, 4, 25};
    b.inner[at++] = {{1166, 332}, 7, 25};
    const MouseCell zero[3] = {{{588, 242}, 2, 0}, {{588, 281}, 4, 0}, {{588, 319}, 7, 0}};
    std::copy(std::begin(zero), std::end(zero), b.zero);
    // Each cell only has to lie somewhere within its spot, since bets and wins go by the spot: row
    // 10, column 24 gives (24 - 2) / 4 = 5 and so code 46.
    const MouseCell outside[9] = {
        {{696, 385}, 9, 5},   {{652, 432}, 10, 5},  {{748, 436}, 10, 7},  {{887, 387}, 9, 15},  {{847, 435}, 10, 11},
        {{947, 435}, 10, 15}, {{1076, 387}, 9, 24}, {{1043, 435}, 10, 19}, {{1140, 435}, 10, 24},
    };
    std::copy(std::begin(outside), std::end(outside), b.outside);
    return b;
}

const MouseBoard& TheMouseBoard() {
    // Built on the first call and shared from then on.
    static const MouseBoard board = BuildMouseBoard();
    return board;
}
// 147 + 3 + 9 points have to add up to the declared total of mouse points.
static_assert(sizeof(MouseBoard::inner) / sizeof(MouseCell) + sizeof(MouseBoard::zero) / sizeof(MouseCell) +
                  sizeof(MouseBoard::outside) / sizeof(MouseCell) ==
              size_t(kBoardMousePoints));

// The nearest of a set of board points to the mouse; false when none is near enough.
bool NearestCell(InputMouse* mouse, const MouseCell* cells, int32_t count, int32_t* row, int32_t* column) {
    // Sized for the largest group, so count must not exceed 147.
    MousePoint points[147];
    for (int32_t i = 0; i < count; ++i) points[i] = cells[i].point;
    int32_t index = -1;
    // On failure the caller's row and column are left as they were.
    if (!mouse->FindNearestPoint(points, count, &index) || index < 0 || index >= count) return false;
    *row = cells[index].row;
    *column = cells[index].column;
    return true;
}

// A held direction in the stake window repeats every 0.05 of a second's worth of frames at 60 per second,
// counted in whole multiples of the frame rate (3 frames; the pad scales it to the running rate itself).
int32_t StakeRepeatInterval() {
    // A ratio below 1 truncates to 0 and would divide by zero below, hence the fallback to 1. A
    // ratio of 2 gives 30 * 0.05 = 1.5, which truncates to 1.
    int32_t factor = static_cast<int32_t>(g_FrameRateRatio);
    if (factor == 0) factor = 1;
    return static_cast<int32_t>(static_cast<float>(60 / factor) * 0.05f);
}

}  // namespace roulette_board
}  // namespace

// Turns a cell into the code of the spot it belongs to. Codes 0 to 36 are the numbers, 37 is the
// double zero, 38 to 49 are the wide spots outside the numbers and 50 to 63 are the bets lying
// between or beside numbers. In columns 2 to 24 the even columns hold numbers and the odd ones the
// lines between them. Nearly all the board logic rests on this map, so the tables of codes and
// cells must follow a change here.
int32_t BetGrid(int32_t row, int32_t column) {
    using namespace roulette_board;
    if (!InGrid(row, column)) return kBetNoSpot;
    static constexpr int32_t kColumn0[9] = {37, 37, 37, 37, 56, 0, 0, 0, 0};
    static constexpr int32_t kColumn1[9] = {62, 62, 61, 60, 63, 59, 58, 57, 54};
    static constexpr int32_t kColumn25[9] = {47, 47, 47, 48, 48, 48, 48, 49, 49};
    if (row == 9) {
        if (column < 2 || column > 24) return kBetNoSpot;
        // Eight columns for each of the first two spots, and the remaining seven, 18 to 24, for
        // the third.
        return column <= 9 ? 38 : column <= 17 ? 39 : 40;
    }
    if (row == 10) {
        if (column < 2 || column > 24) return kBetNoSpot;
        // Four columns to a spot: columns 2 to 5 give 41 and 6 to 9 give 42. The last spot, 46,
        // has only columns 22 to 24.
        return 41 + (column - 2) / 4;
    }
    if (column == 0) return kColumn0[row];
    if (column == 1) return kColumn1[row];
    if (column == 25) return kColumn25[row];
    const bool even = column % 2 == 0;
    const int32_t k = column / 2;
    // With k = column / 2, row 1 holds 3k, the middle rows 3k - 1 and row 7 3k - 2. Column 12 has
    // k = 6, so it reads 18, 17 and 16 going down. Rows 2 and 6 are the lines between those
    // numbers, rows 0 and 8 the outer edges.
    switch (row) {
    case 0: case 8: return even ? 52 : 55;
    case 2: case 6: return even ? 50 : 53;
    case 1: return even ? 3 * k : 51;
    case 7: return even ? 3 * k - 2 : 51;
    default: return even ? 3 * k - 1 : 51;  // rows 3 to 5
    }
}

int32_t BetOdds(int32_t code) {
    // A code outside 38 to 63 gets the straight odds, and that includes kBetNoSpot. Callers have
    // to decide for themselves whether there is a spot.
    return code >= 38 && code <= 63 ? roulette_board::kOdds[code - 38] : kBetStraightOdds;
}

// Answers 1 for red, 2 for the two zeros and 0 for the rest. A number out of range also comes out
// as 0, which is why BetWins tests for 1 to 36 before it asks for a colour.
int32_t BoardNumberColour(int32_t number) {
    if (number == 0 || number == kBetDoubleZero) return 2;
    for (int32_t red : roulette_board::kRed)
        if (red == number) return 1;
    return 0;
}

// Tells whether the spot at a cell covers the number drawn, where 37 stands for the double zero.
// The cell is needed as well as the code, because codes 50 to 53 and 55 are shared by many places
// and find their numbers from the neighbouring cells.
bool BetWins(int32_t row, int32_t column, int32_t number) {
    using namespace roulette_board;
    const int32_t code = BetGrid(row, column);
    const bool ordinary = number >= 1 && number <= 36;
    if (code <= kBetDoubleZero) return code == number;
    switch (code) {
    // Number 13 gives (13 - 1) / 12 = 1, which matches code 39. The two zeros fail the ordinary
    // test and so lose on codes 38 to 49.
    case 38: case 39: case 40: return ordinary && (number - 1) / 12 == code - 38;
    case 41: return ordinary && number <= 18;
    case 42: return ordinary && number % 2 == 0;
    case 43: return ordinary && BoardNumberColour(number) == 1;
    case 44: return ordinary && BoardNumberColour(number) == 0;
    case 45: return ordinary && number % 2 == 1;
    case 46: return ordinary && number >= 19;
    case 47: return ordinary && number % 3 == 0;
    case 48: return ordinary && number % 3 == 2;
    case 49: return ordinary && number % 3 == 1;
    // The line between two numbers of one column: at row 2, column 2 the cells above and below
    // hold 3 and 2.
    case 50: return NumberAt(row - 1, column) == number || NumberAt(row + 1, column) == number;
    case 51: return NumberAt(row, column - 1) == number || NumberAt(row, column + 1) == number;
    // A whole column of three numbers, bet on the lower edge: row 8, column 2 covers 1, 2 and 3.
    // The same code on row 0 wins nothing.
    case 52: return row == 8 && InStreet(column, number);
    // The corner where four numbers meet: row 2, column 3 touches 3 and 6 above, 2 and 5 below.
    case 53:
        return NumberAt(row - 1, column - 1) == number || NumberAt(row - 1, column + 1) == number ||
               NumberAt(row + 1, column - 1) == number || NumberAt(row + 1, column + 1) == number;
    case 54: return Among(number, {0, 37, 1, 2, 3});
    // Two neighbouring columns of three: row 8, column 3 takes columns 2 and 4, which is 1 to 6.
    case 55: return row == 8 && (InStreet(column - 1, number) || InStreet(column + 1, number));
    case 56: return Among(number, {0, 37});
    case 57: return Among(number, {0, 1});
    case 58: return Among(number, {0, 1, 2});
    case 59: return Among(number, {0, 2});
    case 60: return Among(number, {37, 2});
    case 61: return Among(number, {37, 2, 3});
    case 62: return Among(number, {37, 3});
    case 63: return Among(number, {0, 37, 2});
    default: return false;
    }
}

// Reduces the cells of a spot to the single cell where its bet is stored. Number 5 is found at
// rows 3, 4 and 5 of column 4, and all three answer row 3, column 4. Applying it again to the
// answer changes nothing, and that keeps one bet from being held in two places.
void BetSpotCell(int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn) {
    using namespace roulette_board;
    const int32_t code = BetGrid(row, column);
    // Code 54 falls within 50 to 55 but is a single fixed spot at row 8, column 1, so it is left
    // to the table. The two zeros go there too, as they cover several rows of column 0.
    const bool ownCell = (code >= 1 && code <= 36) || (code >= 50 && code <= 55 && code != 54);
    if (ownCell && InGrid(row, column)) {
        *outRow = column >= 2 && column <= 24 && row >= 3 && row <= 5 ? 3 : row;
        *outColumn = column;
        return;
    }
    for (const CodeCell& c : kSpotCells)
        if (c.code == code) {
            *outRow = c.row;
            *outColumn = c.column;
            return;
        }
    *outRow = 0;
    *outColumn = 0;
}

// The reverse of BetGrid for numbers: 17 gives column 16 / 3 * 2 + 2 = 12 and kRows[16 % 3], which
// is row 5. The argument must be 0 to 36 or the double zero, since another value is not caught.
void NumberCell(int32_t number, int32_t* outRow, int32_t* outColumn) {
    if (number == 0 || number == kBetDoubleZero) {
        *outColumn = 0;
        *outRow = number == 0 ? 5 : 1;
        return;
    }
    static constexpr int32_t kRows[3] = {7, 5, 1};
    *outColumn = (number - 1) / 3 * 2 + 2;
    *outRow = kRows[(number - 1) % 3];
}

// Gives a cell's place on the cloth, u along the columns and v down the rows. The numbers and the
// repeated line bets are worked out from row and column, and the rest come from kCodePositions.
void CellPosition(int32_t row, int32_t column, float* u, float* v) {
    using namespace roulette_board;
    const int32_t code = BetGrid(row, column);
    *u = 0.0f;
    *v = 0.0f;
    const bool byCell = (code >= 1 && code <= 36) || (code >= 50 && code <= 53) || code == 55;
    if (byCell) {
        // Folds rows 3, 4 and 5 into one step, so rows 0 to 8 become 0, 1, 2, 3, 3, 3, 4, 5, 6. A
        // number of the middle row therefore has one position whichever of its three cells is
        // asked about.
        const int32_t r = row < 4 ? row : row == 4 ? 3 : row - 2;
        *v = float(r) * 0.072598524f;
        // The number of the block of eight columns. There is a small gap between the blocks, so u
        // restarts from a block's own offset: column 12 is in block 1 at step 3, which gives 3 *
        // 0.046664864 + 0.3829435, about 0.5229.
        const int32_t s = (column - 1) / 8;
        // Columns 9 and 17 are the lines between two blocks. The smaller factor puts their chips
        // inside the gap instead of at the next block's edge.
        if (column == 9 || column == 17 || column == 25) *u = float(s) * 0.37793002f;
        else *u = float((column - 1) % 8) * 0.046664864f + float(s) * 0.3829435f;
        return;
    }
    for (const CodeUV& c : kCodePositions)
        if (c.code == code) {
            *u = c.u;
            *v = c.v;
            return;
        }
}

// Both axes turn round: a larger u means a smaller x, and a larger v a smaller z. Code that places
// things on the table should go through here so that chips, cursor and marker agree.
void BoardToTable(float u, float v, float* x, float* z) {
    *x = -0.63547134f - u;
    *z = 0.525511f - v;
}

// Writes the corners of a spot's printed area, in order round its edge as a triangle fan needs
// them, and returns how many there are. The result is 4 or 5, or 0 for the line bets from 50 up,
// which have no area of their own.
int32_t CellOutline(int32_t code, float u[5], float v[5]) {
    auto rect = [&](float u0, float u1, float v0, float v1) {
        u[0] = u0, v[0] = v0, u[1] = u1, v[1] = v0, u[2] = u1, v[2] = v1, u[3] = u0, v[3] = v1;
        return 4;
    };
    auto plate = [&](const float (&p)[5][2], float du, float dv) {
        for (int32_t i = 0; i < 5; ++i) u[i] = p[i][0] + du, v[i] = p[i][1] + dv;
        return 5;
    };
    if (code >= 1 && code <= 36) {
        constexpr float kW = 0.09312149f, kH = 0.14493982f, kDozen = 0.38222706f;
        const int32_t n = code;
        // Cells are kW wide within a dozen, and each dozen starts kDozen further on. For 17 that
        // is 5 - 4 = 1 cell and 1 dozen, so u0 is about 0.4753, and v0 is (2 - 19 % 3) * kH, the
        // middle row.
        const float u0 = float((n - 1) / 3 - 4 * ((n - 1) / 12)) * kW + float((n - 1) / 12) * kDozen;
        const float v0 = float(2 - (n + 2) % 3) * kH;
        return rect(u0, u0 + kW, v0, v0 + kH);
    }
    if (code >= 41 && code <= 46) {
        constexpr float kW = 0.18889183f;
        float u0 = float(code - 41) * kW + 0.00103379f;
        float u1 = u0 + kW;
        // The border shared by 41 and 42 moves left by the same 0.005 on both sides, so the two
        // areas still meet there.
        if (code == 41) u1 -= 0.005f;
        if (code == 42) u0 -= 0.005f;
        if (code == 43) u0 -= 0.0005f;
        return rect(u0, u1, 0.5412852f, 0.65748847f);
    }
    if (code >= 38 && code <= 40) {
        const float u0 = float(code - 38) * 0.38222706f;
        return rect(u0, u0 + 0.37248597f, 0.4348195f, 0.5412008f);
    }
    if (code >= 47 && code <= 49) {
        static constexpr float kColumnPlate[5][2] = {
            {1.133474f, 0.0f}, {1.219239f, 0.0f}, {1.257985f, 0.072883f}, {1.219239f, 0.14343f}, {1.133474f, 0.14343f}};
        return plate(kColumnPlate, 0.0f, float(code - 47) * 0.14343043f);
    }
    if (code == kBetDoubleZero || code == 0) {
        static constexpr float kZeroPlate[5][2] = {
            {-0.122426f, 0.107123f}, {-0.08897f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.217483f}, {-0.08897f, 0.217483f}};
        // The zero uses the double zero's shape, moved down by about the shape's own height.
        return plate(kZeroPlate, 0.0f, code == 0 ? 0.21748284f : 0.0f);
    }
    return 0;
}

// Fills a spot's area with one colour at the height of the cloth. Spots without an outline draw
// nothing, and they return before a fan is begun.
void CellHighlight(int32_t code, uint32_t colour) {
    float u[5], v[5];
    const int32_t count = CellOutline(code, u, v);
    if (count == 0) return;
    struct ColourVertex { float x, y, z; uint32_t colour; };
    // The size is passed as the vertex stride, so three floats and the colour must stay packed in
    // 16 bytes.
    static_assert(sizeof(ColourVertex) == 16);
    auto* out = static_cast<ColourVertex*>(vqd::gs_begin_triangle_fan(uint32_t(count), sizeof(ColourVertex)));
    // With no vertex memory there is nothing to fill, and the matching end call is skipped as
    // well.
    if (out == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        float x = 0.0f, z = 0.0f;
        BoardToTable(u[i], v[i], &x, &z);
        out[i] = {x, 0.0f, z, colour};
    }
    vqd::gs_end_triangle_fan();
}

// Writes an amount with a comma before each group of three digits and returns the length actually
// stored. Leading zeros from minDigits are grouped too: 42 with five digits becomes 00,042.
int32_t FormatChips(char* out, size_t size, int32_t value, int32_t minDigits) {
    if (out == nullptr || size == 0) return 0;
    char format[16];
    char digits[32];
    // The magnitude as unsigned so that the most negative value has one too.
    const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // The clamp keeps the width to what an unsigned 32-bit value can need. Ten digits, three
    // commas and a sign then fit easily in the buffers.
    std::snprintf(format, sizeof format, "%%0%du", std::clamp(minDigits, 0, 10));
    const int32_t n = std::snprintf(digits, sizeof digits, format, magnitude);
    char text[48];
    int32_t at = 0;
    if (n <= 3) {
        if (value < 0) text[at++] = '-';
        std::memcpy(text + at, digits, size_t(n));
        at += n;
    } else {
        if (value < 0) text[at++] = '-';
        for (int32_t i = 0; i < n; ++i) {
            // A comma goes in where the digits still to come are a multiple of three. For 1234567
            // that is at i = 1 and i = 4, giving 1,234,567. The test on i prevents a leading comma
            // for lengths such as 6.
            if (i > 0 && (n - i) % 3 == 0) text[at++] = ',';
            text[at++] = digits[i];
        }
    }
    // A short buffer cuts the text at the end but leaves room for the terminator.
    const int32_t len = std::min<int32_t>(at, int32_t(size) - 1);
    std::memcpy(out, text, size_t(len));
    out[len] = '\0';
    return len;
}

// Takes as many chips as possible of the last kind, then of the one before it, and returns the
// number of chips. The kinds must therefore be ordered from small value to large. Zero or a
// negative amount gives no chips, with every count still written.
int32_t SplitChips(int32_t amount, int32_t counts[kChipKinds]) {
    int32_t total = 0;
    for (int32_t k = kChipKinds - 1; k >= 0; --k) {
        counts[k] = amount > 0 ? amount / kChipValues[k] : 0;
        if (amount > 0) amount -= counts[k] * kChipValues[k];
        total += counts[k];
    }
    return total;
}

CRouletteTaskLayout::CRouletteTaskLayout() : CRouletteTask(0, kRouletteTaskPrecedence) {
    ResetHandlers();
    // -1 marks a place in the history that has no result yet.
    std::fill(std::begin(history), std::end(history), -1);
    if (CRouletteScene* scene = roulette_board::Scene(); scene != nullptr && scene->taskList != nullptr) {
        // A task the list refuses is deleted at once and its pointer stays unset, so later uses
        // test for null. The message task comes first because the rule task receives its pointer.
        auto* message = new CRouletteTaskSystemMessage;
        if (scene->taskList->Add(message)) systemMessage = message;
        else delete message;
        auto* rules = new CRouletteTaskRule(systemMessage);
        if (scene->taskList->Add(rules)) ruleTask = rules;
        else delete rules;
    }
    // The stake window is an action of its own and is created only if none with that id exists.
    // OpenStake finds it again by the id.
    if (g_pActionManager != nullptr && GetActionById(kMinigameBetActionId) == nullptr)
        CreateAction(kMinigameBetActionId, nullptr);
}

mng_billiard::CBilliardInputBase* CRouletteTaskLayout::Input() const {
    // An input set on the task itself takes precedence over the scene's.
    if (input != nullptr) return input;
    const CRouletteScene* scene = roulette_board::Scene();
    return scene != nullptr ? scene->input : nullptr;
}

CActionMinigameBet* CRouletteTaskLayout::StakeWindow() const {
    // The cast also gives null when the action under this id is of another type.
    return g_pActionManager != nullptr ? dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)) : nullptr;
}

CRouletteTaskLayout::~CRouletteTaskLayout() {
    // A visit left with bets on the table gives them back.
    if (betsOnTable != 0) {
        betsOnTable = 0;
        // StartBetting sets the flag and ShowResult clears it. Between the two the chips have left
        // the player's count but no result has been settled, so the total goes back.
        roulette_board::AddChips(TotalBet(), kChipsWonNoNotice);
    }
}

bool CRouletteTaskLayout::EventMode() const {
    const CRouletteScene* scene = roulette_board::Scene();
    return scene != nullptr && scene->options[kRouletteOptionEventMode] != 0;
}

float CRouletteTaskLayout::StackHeight(int32_t row, int32_t column) {
    // The height goes by the number of chips and not by their value. It is read from the stored
    // bet, so the cells of one spot all report the same height.
    int32_t counts[kChipKinds] = {};
    return float(SplitChips(CanonicalBet(row, column), counts)) * kChipHeight;
}

int32_t CRouletteTaskLayout::Bet(int32_t row, int32_t column) const {
    // Reads the cell as it is, without going to the spot's storing cell: other cells of a wide
    // spot read 0. Payout relies on that to count a bet once.
    return row >= 0 && row < kBoardRows && column >= 0 && column < kBoardColumns ? bets[row * kBoardColumns + column] : 0;
}

// Returns a reference into the bets, so assigning to it places or clears the bet for the whole
// spot. Write bets through this, as TotalBet and PlacesUsed count raw cells.
int32_t& CRouletteTaskLayout::CanonicalBet(int32_t row, int32_t column) {
    int32_t r = 0, c = 0;
    BetSpotCell(row, column, &r, &c);
    return bets[r * kBoardColumns + c];
}

void CRouletteTaskLayout::ClearBets() {
    // Forgets the bets without giving chips back, so what is owed to the player has to be settled
    // before this call.
    std::fill(std::begin(bets), std::end(bets), 0);
    snapBetFrame = 1;
    resultFlag = 0;
    ShowWinMarker(false);
}

int32_t CRouletteTaskLayout::TotalBet() const {
    int32_t total = 0;
    for (int32_t b : bets) total += b;
    return total;
}

int32_t CRouletteTaskLayout::TableLimit() const { return EventMode() ? kBetTableLimitEvent : kBetTableLimit; }

int32_t CRouletteTaskLayout::RemainingBet() const { return TableLimit() - TotalBet(); }

int32_t CRouletteTaskLayout::PlacesUsed() const {
    int32_t places = 0;
    for (int32_t b : bets) places += b != 0 ? 1 : 0;
    return places;
}

// Adds up what all winning bets return for a number, stakes included, and event mode doubles it. A
// bet of 100 on red with 7 drawn gives 100 * 2 = 200, or 400 in event mode. It only calculates: no
// chips move here.
int32_t CRouletteTaskLayout::Payout(int32_t number) const {
    const int32_t factor = EventMode() ? 2 : 1;
    int32_t payout = 0;
    for (int32_t row = 0; row < kBoardRows; ++row)
        for (int32_t column = 0; column < kBoardColumns; ++column) {
            const int32_t bet = Bet(row, column);
            if (bet > 0 && BetWins(row, column, number)) payout += bet * BetOdds(BetGrid(row, column)) * factor;
        }
    return payout;
}

// Walks the cells that win and looks up the storing cell of each, so a spot may be tested several
// times. That is harmless for a yes or no answer.
bool CRouletteTaskLayout::HasWinningBet(int32_t number) const {
    for (int32_t row = 0; row < kBoardRows; ++row)
        for (int32_t column = 0; column < kBoardColumns; ++column) {
            if (!BetWins(row, column, number)) continue;
            int32_t r = 0, c = 0;
            BetSpotCell(row, column, &r, &c);
            if (Bet(r, c) != 0) return true;
        }
    return false;
}

void CRouletteTaskLayout::TypeText(const char* text) {
    // Callers pass text from their own stack buffers. The copy in lastText outlives them, and a
    // longer text is cut to fit.
    std::snprintf(lastText, sizeof lastText, "%s", text);
    if (systemMessage != nullptr) systemMessage->Show({lastText, 0});
    SetMessageOpen(1);
}

void CRouletteTaskLayout::SetMessageOpen(int32_t open) {
    // Open and Close are called only when the state changes, because BettingInput asks for a state
    // on every step.
    if (open != messageOpen && systemMessage != nullptr) {
        if (open != 0) systemMessage->Open();
        else systemMessage->Close();
    }
    messageOpen = open;
}

void CRouletteTaskLayout::ShowOdds() {
    // The same factor as in Payout, with event mode's doubling, so the text promises what a win
    // pays.
    const int32_t m = BetOdds(BetGrid(cursorRow, cursorColumn)) * (EventMode() ? 2 : 1);
    const int32_t remaining = RemainingBet();
    char text[256];
    if (remaining > 0) {
        char chips[32];
        FormatChips(chips, sizeof chips, remaining, 1);
        std::snprintf(text, sizeof text, BoundOrBuiltIn(RouletteOddsRemainFormatText, kBetOddsText), m, chips);
    } else {
        std::snprintf(text, sizeof text, BoundOrBuiltIn(RouletteOddsMaxFormatText, kBetOddsFullText), m);
    }
    TypeText(text);
}

// Steps from cell to cell in the given direction until a different spot is reached, wrapping round
// at the edges. Event mode leaves out column 25 and rows 9 and 10. Afterwards the cursor may be
// moved towards the middle of a wide spot, and the odds text follows the new place.
void CRouletteTaskLayout::MoveCursor(int32_t e, int32_t d) {
    using namespace roulette_board;
    if (e == 0 && d == 0) return;
    const bool event = EventMode();
    frameCounter = 0;
    PlayInterface(mng_billiard::kBilliardCueCursor);
    const int32_t width = event ? 25 : 26, firstRow = 1, height = event ? 8 : 10;
    const int32_t startRow = cursorRow, startColumn = cursorColumn;
    const int32_t startCode = BetGrid(startRow, startColumn);
    int32_t leaving = startCode;
    int32_t row = cursorRow, column = cursorColumn;
    // The limit ends the search even if no step ever reaches another spot or returns to the start.
    for (int32_t guard = 0; guard < kBoardCells; ++guard) {
        const int32_t oldRow = row, oldColumn = column;
        // Adding the width first keeps the left side of % from going negative: from column 0 a
        // step left gives (26 - 1 + 0) % 26 = 25. Rows are counted from 1 in the same way, so a
        // step up from row 1 arrives at row 10.
        column = (width + e + column) % width;
        row = firstRow + (height + d + row - firstRow) % height;
        const bool middleColumns = oldColumn >= 2 && oldColumn <= 24 && column >= 2 && column <= 24;
        // Coming off a line row, the cursor goes to the centre of the three rows that share a
        // number. Columns 0, 1 and 25 are left out because their rows are divided differently.
        if (middleColumns && ((oldRow == 2 && row == 3) || (oldRow == 6 && row == 5))) row = 4;
        const int32_t code = BetGrid(row, column);
        if (row == startRow && column == startColumn) break;
        if (code == kBetNoSpot) continue;
        if (event && (code == 54 || code == 55)) {
            // Skipped spots become the ones being left. Along row 8, column 2 has code 52, column
            // 3 is skipped as 55 and column 4 is 52 again. Compared with the starting code, column
            // 4 would look like the same spot and the cursor would run on.
            leaving = code;
            continue;
        }
        if (code != leaving) break;
        if (event && d < 0 && row == 8) break;
    }
    cursorRow = row;
    cursorColumn = column;
    const int32_t newCode = BetGrid(row, column);
    // Only pairs of spots listed in kSnap are moved. A step down from a number to row 9 keeps its
    // column.
    for (const SnapRow& s : kSnap)
        if (s.from == startCode && s.to == newCode) {
            cursorRow = s.row;
            cursorColumn = s.column;
            break;
        }
    ShowOdds();
}

// Works as a switch on the cursor's spot: a bet lying there goes back to the player, and an empty
// spot receives the last stake chosen in the stake window.
void CRouletteTaskLayout::QuickBet() {
    using namespace roulette_board;
    int32_t& cell = CanonicalBet(cursorRow, cursorColumn);
    if (cell != 0) {
        AddChips(cell, kChipsNoNotice);
        cell = 0;
        PlayInterface(mng_billiard::kBilliardCueOpen);
        return;
    }
    // The limit on places applies to a new spot only, since taking a bet back has already returned
    // above.
    if (EventMode() && PlacesUsed() >= kBetEventPlaces) {
        TypeText(BoundOrBuiltIn(RouletteBetSpotLimitText, kBetFivePlaces));
        frameCounter = 0;
        SetState(&CRouletteTaskLayout::BettingResume);
        return;
    }
    // lastStake is 0 until a stake has been confirmed in this round, so the button then does
    // nothing on an empty spot.
    const int32_t amount = std::min(lastStake, RemainingBet());
    if (amount <= 0) return;
    const int32_t held = ChipsHeld();
    // Places what the player can afford: a last stake of 500 with 200 held places 200. With
    // nothing held it places 0 and plays the other sound.
    const int32_t placed = held - amount >= 0 ? amount : std::max(held, 0);
    cell = placed;
    AddChips(-placed, kChipsNoNotice);
    if (placed != 0) PlayCommon(1, 1);
    else PlayInterface(mng_billiard::kBilliardCueOpen);
}

// Starts a round with an empty table, a full timer and the first betting step. Earlier bets are
// dropped without a refund, so the last round must be settled by then.
void CRouletteTaskLayout::StartBetting() {
    ResetHandlers();
    m_idle = 0;
    std::fill(std::begin(bets), std::end(bets), 0);
    resultFlag = 0;
    snapBetFrame = 1;
    ShowWinMarker(false);
    CutCamera(kBoardShotTable);
    // From here the timer runs in Update, and leaving the table refunds the bets.
    betsOnTable = 1;
    stakeWindowOpen = 0;
    betTimer = kBetTimerFrames;
    endedByPlayer = 0;
    frameCounter = 0;
    lastStake = 0;
    // Row 4, column 12 is number 17, in the middle of the board.
    cursorColumn = 12;
    cursorRow = 4;
    ShowScreens(true, true);
    if (CRouletteScene* scene = roulette_board::Scene()) scene->options[kRouletteOptionForcedOutcome] = 0;
    SetState(&CRouletteTaskLayout::BettingIntro);
}

void CRouletteTaskLayout::Update() {
    // The countdown comes before the task's own update, so when it reaches 0 the step that would
    // have handled input is replaced by EndBetting.
    if (betsOnTable != 0 && betTimer != 0) {
        --betTimer;
        if (betTimer == 0) SetState(&CRouletteTaskLayout::EndBetting);
    }
    CRouletteScene* scene = roulette_board::Scene();
    CRouletteCSEManager* screens = scene != nullptr ? scene->cse : nullptr;
    // Whole seconds at 60 steps each, rounded down: 119 steps left show as 1.
    if (screens != nullptr && scene->IsReady()) screens->bar.SetNumber(betTimer / 60);
    CRouletteTask::Update();
    // Placed before any pass of the frame draws the cursor's own geometry, so none draws it on last frame's cell.
    if (CursorShown()) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        PlaceCursor(&x, &y, &z);
    }
    if (screens == nullptr) return;
    // The flag stays until there is a bet frame to snap, so that a board made before its screens still
    // starts from the right numbers. Asked before the new values, the snap lands on them in this frame.
    if (snapBetFrame != 0) {
        screens->betFrame.SnapNext();
        snapBetFrame = 0;
    }
    screens->betFrame.SetValues(TotalBet(), roulette_board::ChipsHeld());
    screens->lastBet.SetValue(lastStake);
    for (int32_t i = 0; i < kHistoryLength; ++i) screens->historyNumber.SetEntry(i, history[i]);
}

void CRouletteTaskLayout::ShowScreens(bool shown, bool withBarAndFrame) {
    CRouletteScene* scene = roulette_board::Scene();
    CRouletteCSEManager* screens = scene != nullptr ? scene->cse : nullptr;
    if (screens == nullptr) return;
    if (shown) {
        // When the flag is false the bar and bet frame stay as they are. EndBetting uses this to
        // hide just the smaller displays.
        if (withBarAndFrame) screens->bar.Show(), screens->betFrame.Show();
        screens->lastBet.Show();
        screens->historyNumber.ShowAll();
        if (EventMode()) screens->sashiIcon.Show();
    } else {
        if (withBarAndFrame) screens->bar.Hide(), screens->betFrame.Hide();
        screens->lastBet.Hide();
        screens->historyNumber.HideAll();
        if (EventMode()) screens->sashiIcon.Hide();
    }
}

bool CRouletteTaskLayout::ChipsSeen() const {
    // The game cuts the camera to the wheel by itself when betting closes: what the camera shows counts, not
    // the last shot betting asked for.
    const int32_t shot = camera != nullptr ? camera->shot : cameraShot;
    return shot != kBoardShotWheel || resultFlag != 0;
}

// While the stake window is open, the cursor's spot shows the amount being chosen, which is not
// stored until StakeDone. The storing cells are compared, so this works from whichever cell of the
// spot the cursor is on.
int32_t CRouletteTaskLayout::ShownAmount(int32_t row, int32_t column) {
    int32_t r = 0, c = 0, cr = 0, cc = 0;
    BetSpotCell(row, column, &r, &c);
    BetSpotCell(cursorRow, cursorColumn, &cr, &cc);
    if (stakeWindowOpen != 0 && r == cr && c == cc)
        if (const CActionMinigameBet* window = StakeWindow()) return window->m_value;
    return bets[r * kBoardColumns + c];
}

void CRouletteTaskLayout::InvokeHandler(int32_t binding) {
    using namespace mng_billiard;
    // The bound handler runs first, so in pass 10 the cursor is drawn before the chips. Passes 10
    // and 12 draw without asking ChipsSeen, while the other four are skipped when it says no.
    CRouletteTask::InvokeHandler(binding);
    switch (binding) {
    case kBindDraw10: DrawChips(10); break;
    case kBindDraw12: DrawCursorHighlight(); break;
    case kBindDraw1:
        if (ChipsSeen()) AddShadowBox();
        break;
    case kBindDraw2:
        if (ChipsSeen()) DrawChips(2);
        break;
    case kBindDraw4:
        if (ChipsSeen()) DrawChips(4);
        break;
    case kBindDraw5:
        if (ChipsSeen()) DrawChips(5);
        break;
    default: break;
    }
}

void CRouletteTaskLayout::DrawChips(int32_t pass) {
    const CRouletteScene* scene = roulette_board::Scene();
    bool seen[kBetNoSpot] = {};
    for (int32_t row = 0; row < kBoardRows; ++row)
        for (int32_t column = 0; column < kBoardColumns; ++column) {
            const int32_t code = BetGrid(row, column);
            if (code >= kBetNoSpot) continue;
            // The spots between numbers are stacked at each of their cells; the others once, at their first.
            const bool everyCell = code >= 50 && code <= 55;
            // Code 38 turns up in eight cells of row 9 but gets a single stack, drawn when column
            // 2 is met.
            if (!everyCell && seen[code]) continue;
            seen[code] = true;
            const int32_t amount = ShownAmount(row, column);
            if (amount == 0) continue;
            float u = 0.0f, v = 0.0f, x = 0.0f, z = 0.0f;
            CellPosition(row, column, &u, &v);
            BoardToTable(u, v, &x, &z);
            int32_t counts[kChipKinds] = {};
            SplitChips(amount, counts);
            float y = 0.0f;
            // The last chip kind lies at the bottom, and each chip raises the next by its
            // thickness. StackHeight multiplies the same count by the same thickness, so the
            // cursor and marker rest on top.
            for (int32_t k = kChipKinds - 1; k >= 0; --k)
                for (int32_t i = 0; i < counts[k]; ++i) {
                    roulette_board::DrawModel(scene != nullptr ? scene->chips[k] : nullptr, x, y, z, roulette_board::kHalfTurn,
                                              pass);
                    y += kChipHeight;
                }
        }
}

void CRouletteTaskLayout::PlaceCursor(float* x, float* y, float* z) {
    float u = 0.0f, v = 0.0f;
    CellPosition(cursorRow, cursorColumn, &u, &v);
    BoardToTable(u, v, x, z);
    *y = StackHeight(cursorRow, cursorColumn);
    // The entity stands where it is drawn, so its own geometry draws it on the cell too.
    const float* t = roulette_board::kNoTurn;
    // Scene and cursor are used here without a test, so call this only after CursorShown has
    // answered true, as Update and DrawCursor do.
    roulette_board::Scene()->cursor->Place(EntityVec4{*x, *y, *z, 1.0f}, EntityVec4{t[0], t[1], t[2], t[3]});
}

void CRouletteTaskLayout::DrawCursor() {
    CRouletteScene* scene = roulette_board::Scene();
    if (!CursorShown()) return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    PlaceCursor(&x, &y, &z);
    roulette_board::DrawModel(scene->cursor, x, y, z, roulette_board::kNoTurn, 10);
}

void CRouletteTaskLayout::DrawCursorHighlight() {
    // Steady while a stake is chosen; blinking 15 frames on and 15 off while the cursor moves.
    const bool lit = IsInState(&CRouletteTaskLayout::StakeWait) ||
                     (IsInState(&CRouletteTaskLayout::BettingInput) && frameCounter % 30 <= 14);
    if (!lit) return;
    const int32_t code = BetGrid(cursorRow, cursorColumn);
    CellHighlight(code, kCellHighlightColour);
    // A single number lights only itself. Other spots also light the numbers they cover: on the
    // line at row 2, column 2 the spot has no outline, but 2 and 3 light up.
    if (code < 38) return;
    for (int32_t n = 0; n <= kBetDoubleZero; ++n)
        if (BetWins(cursorRow, cursorColumn, n)) CellHighlight(n, kCellHighlightColour);
}

void CRouletteTaskLayout::AddShadowBox() {
    // One box round the whole table: the chips cast their shadows inside it.
    const float centre[4] = {0.0f, 0.0f, 0.0f, 1.7320508f};
    const float half[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CShadowMap::AddCasterBoundsOriented(centre, half, rotation, 1);
}

void CRouletteTaskLayout::PointByMouse(InputMouse* mouse) {
    using namespace roulette_board;
    const MouseBoard& b = TheMouseBoard();
    int32_t row = cursorRow, column = cursorColumn;
    bool found = false;
    // The three areas are tried in this order and the first that contains the mouse decides which
    // points are searched. The cursor stays put if no point is near enough.
    if (mouse->IsCursorInRect(208, 603, 603, 169)) found = NearestCell(mouse, b.inner, 147, &row, &column);
    else if (mouse->IsCursorInRect(203, 555, 48, 164)) found = NearestCell(mouse, b.zero, 3, &row, &column);
    else if (mouse->IsCursorInRect(370, 595, 605, 95)) found = NearestCell(mouse, b.outside, 9, &row, &column);
    if (!found || (row == cursorRow && column == cursorColumn)) return;
    cursorRow = row;
    cursorColumn = column;
}

void CRouletteTaskLayout::StepNow(Handler handler) {
    // The step runs at once without running the timer a second time in the frame.
    SetState(handler);
    Call(mng_billiard::kBindState);
}

void CRouletteTaskLayout::ShowCursor(bool shown) {
    if (CRouletteScene* scene = roulette_board::Scene(); scene != nullptr && scene->cursor != nullptr)
        scene->cursor->SetVisible(shown);
}

void CRouletteTaskLayout::ShowWinMarker(bool shown) {
    if (CRouletteScene* scene = roulette_board::Scene(); scene != nullptr && scene->winMarker != nullptr)
        scene->winMarker->SetVisible(shown);
}

bool CRouletteTaskLayout::CursorShown() const {
    const CRouletteScene* scene = roulette_board::Scene();
    // Visibility is kept in the geometry, so a cursor without geometry counts as hidden.
    return scene != nullptr && scene->cursor != nullptr && scene->cursor->geometry != nullptr &&
           scene->cursor->geometry->visible != 0;
}

void CRouletteTaskLayout::CutCamera(int32_t shot) {
    // The shot is remembered even without a camera, because BettingInput and ChipsSeen go by it.
    cameraShot = shot;
    if (camera != nullptr) camera->CutToShot(shot);
}

void CRouletteTaskLayout::BettingIntro() {
    using namespace roulette_board;
    const char* const intro = BoundOrBuiltIn(RouletteBetPromptFormatText, kBetIntroText);
    char text[256];
    if (GetLanguageIndex() == kBoardWesternLanguage) {
        // This language writes the limit with thousands separators: the number goes in as text.
        char limit[32];
        FormatLargeNumberWestern(limit, sizeof limit, TableLimit(), kBoardNumberOnly, false);
        std::string format = intro;
        const size_t at = format.find("%d");
        // The limit is now a string, so the placeholder has to change with it: printing a string
        // through %d is undefined behaviour.
        if (at != std::string::npos) format.replace(at, 2, "%s");
        std::snprintf(text, sizeof text, format.c_str(), limit);
    } else {
        std::snprintf(text, sizeof text, intro, TableLimit());
    }
    TypeText(text);
    SetState(&CRouletteTaskLayout::BettingResume);
}

// The windows and questions opened during betting come back through this step. It binds the
// cursor's drawing again, restarts the blink and takes input in the same frame.
void CRouletteTaskLayout::BettingResume() {
    Bind(mng_billiard::kBindDraw10, &CRouletteTaskLayout::DrawCursor);
    frameCounter = 0;
    StepNow(&CRouletteTaskLayout::BettingInput);
}

// Handles one step of free betting: camera first, then cancel, mouse, decide, quick bet, item,
// rules and finally movement. An accepted button ends the step, so two commands pressed together
// do not both run.
void CRouletteTaskLayout::BettingInput() {
    using namespace roulette_board;
    ++frameCounter;
    // The counter starts from 0 in BettingResume, so the cursor appears on the second step after
    // each return.
    if (frameCounter == 2) ShowCursor(true);
    CRouletteScene* scene = Scene();
    mng_billiard::CBilliardInputBase* in = Input();
    if (in == nullptr) return;
    const bool closeUp = in->IsHeld(kBoardPadCloseUpShot) != 0, wheel = in->IsHeld(kBoardPadWheelShot) != 0;
    // Holding both camera buttons counts as holding neither.
    CutCamera(closeUp && !wheel ? kBoardShotCloseUp : wheel && !closeUp ? kBoardShotWheel : kBoardShotTable);
    SetMessageOpen(cameraShot != kBoardShotWheel ? 1 : 0);
    // Cancel is tested before the wheel shot returns below, so betting can be ended while looking
    // at the wheel.
    if (in->IsDecided(mng_billiard::BilliardCancelMask()) != 0) {
        SetState(&CRouletteTaskLayout::AskEndBetting);
        return;
    }
    if (scene != nullptr) scene->bettingActive = 0;
    if (cameraShot == kBoardShotWheel) return;
    if (scene != nullptr) scene->bettingActive = 1;
    // The mouse moves the cursor before the decide button is read, so a decision applies to the
    // place just pointed at.
    if (InputMouse* mouse = ActiveMouse()) {
        PointByMouse(mouse);
        mouse->UpdateClickCommand();
    }
    if (in->IsDecided(mng_billiard::BilliardDecideMask()) != 0) {
        SetState(&CRouletteTaskLayout::OpenStake);
        return;
    }
    if (in->IsPressed(kBoardPadQuickBet) != 0) {
        QuickBet();
        return;
    }
    if (in->IsPressed(kBoardPadItem) != 0) {
        // An outcome already forced by an item blocks a second one until StartBetting clears the
        // option.
        const bool usable = CScenarioState::TestNamedFlag(kRouletteEventFlag, 1) == 0 &&
                            (scene == nullptr || scene->options[kRouletteOptionForcedOutcome] == 0);
        if (usable) SetState(&CRouletteTaskLayout::OpenItemWindow);
        return;
    }
    if (in->IsPressed(kBoardPadRules) != 0) {
        SetState(&CRouletteTaskLayout::OpenRuleMenu);
        return;
    }
    MoveByPad(in);
}

int32_t CRouletteTaskLayout::AxisStep(mng_billiard::CBilliardInputBase* in, uint32_t less, uint32_t more, bool atLess,
                                      bool atMore) const {
    // A held direction stops at the edge, but a fresh press passes it and lets MoveCursor wrap
    // round. If both directions are active, the smaller side wins.
    if ((in->IsRepeat(less) != 0 && !atLess) || in->IsPressed(less) != 0) return -1;
    if ((in->IsRepeat(more) != 0 && !atMore) || in->IsPressed(more) != 0) return 1;
    return 0;
}

void CRouletteTaskLayout::MoveByPad(mng_billiard::CBilliardInputBase* in) {
    const bool event = EventMode();
    int32_t left = 0, right = event ? 24 : 25;
    // On rows 9 and 10 the limits are the columns where kSnap puts the cursor on the outermost
    // spots, so repeating stops there and not at the grid's edge.
    if (cursorRow == 9) left = 5, right = 21;
    if (cursorRow == 10) left = 3, right = 23;
    const int32_t top = 1;
    int32_t bottom = event ? 8 : 10;
    // The side columns have no spots on rows 9 and 10. Their lowest resting place is row 7, and
    // row 8 for column 1.
    if (cursorColumn == 0 || cursorColumn == 25) bottom = 7;
    if (cursorColumn == 1) bottom = 8;
    const int32_t e = AxisStep(in, kBoardPadLeft, kBoardPadRight, cursorColumn <= left, cursorColumn >= right);
    const int32_t d = AxisStep(in, kBoardPadUp, kBoardPadDown, cursorRow <= top, cursorRow >= bottom);
    MoveCursor(e, d);
}

void CRouletteTaskLayout::OpenRuleMenu() {
    // The roll is silenced for as long as the menu is open. WaitRuleMenu turns it up again, so a
    // new way out of the menu must do so too.
    roulette_board::RollVolume(0.0f);
    if (ruleTask != nullptr) ruleTask->Start();
    // The text under the menu is finished at once.
    if (systemMessage != nullptr) systemMessage->Complete();
    ruleMenuOpen = 1;
    SetState(&CRouletteTaskLayout::WaitRuleMenu);
}

void CRouletteTaskLayout::WaitRuleMenu() {
    if (ruleTask != nullptr && !ruleTask->IsIdle()) return;
    roulette_board::RollVolume(1.0f);
    ruleMenuOpen = 0;
    StepNow(&CRouletteTaskLayout::BettingResume);
}

void CRouletteTaskLayout::OpenItemWindow() {
    // Mutes the roll and clears the screens for the shop window. Both ways out of OpenItemShop
    // restore the volume and screens, and the message is opened again by BettingInput.
    if (CRouletteScene* scene = roulette_board::Scene()) scene->bettingActive = 0;
    roulette_board::RollVolume(0.0f);
    ShowScreens(false, true);
    SetMessageOpen(0);
    m_waitTimer = 8;
    SetState(&CRouletteTaskLayout::OpenItemShop);
}

void CRouletteTaskLayout::OpenItemShop() {
    CCCC* service = GetCCCC();
    CMsgShopBase* window = nullptr;
    if (service != nullptr) {
        // A result left by an earlier window must not read as this choice.
        service->ResetShopResult();
        window = service->OpenShop(kBoardItemShopKind, kBoardItemShop);
    }
    if (window == nullptr) {
        // No window came up: the music must not stay silent, nor the screens hidden, for the rest of the visit.
        roulette_board::RollVolume(1.0f);
        ShowScreens(true, true);
        m_waitTimer = 8;
        SetState(&CRouletteTaskLayout::BettingResume);
        return;
    }
    window->drawOrder = kItemWindowDrawOrder;
    window->onLoaded = &SetItemUseTexts;
    roulette_board::PlayInterface(mng_billiard::kBilliardCueOpen);
    // The open present window holds the table's updates: the next step runs once the player has closed it.
    m_waitTimer = 1;
    SetState(&CRouletteTaskLayout::ItemChosen);
}

void CRouletteTaskLayout::ItemChosen() {
    roulette_board::RollVolume(1.0f);
    ShowScreens(true, true);
    const CCCC* service = GetCCCC();
    // Only the first item of the result is looked at, and 0 means nothing was chosen.
    const int32_t item = service != nullptr && service->m_shopItemCount > 0 ? int32_t(service->m_shopItems[0]) : 0;
    if (item != 0) {
        int32_t forced = 0;
        // The position in the list plus one is stored: the second forcing item gives 2. An item
        // that is not listed gives 0, which means no forced outcome.
        for (int32_t i = 0; i < 3; ++i)
            if (item == kBoardForcingItems[i]) forced = i + 1;
        if (CRouletteScene* scene = roulette_board::Scene()) scene->options[kRouletteOptionForcedOutcome] = uint8_t(forced);
    }
    m_waitTimer = 8;
    SetState(&CRouletteTaskLayout::BettingResume);
}

void CRouletteTaskLayout::AskEndBetting() {
    using namespace roulette_board;
    CutCamera(kBoardShotTable);
    CRouletteScene* scene = Scene();
    if (scene != nullptr) scene->bettingActive = 0;
    CBilliardWindowSet* windows = scene != nullptr ? scene->msgWindows : nullptr;
    if (windows == nullptr) {
        // Nowhere to ask: the cancel button ends betting as a yes would.
        EndBettingByPlayer();
        return;
    }
    windows->SetYesNo(1);
    windows->ShowQuestion(Input(), 0, 0, 0, BoundOrBuiltIn(RouletteEndBetConfirmText, kBetEndQuestion), 0);
    SetState(&CRouletteTaskLayout::WaitEndAnswer);
}

void CRouletteTaskLayout::WaitEndAnswer() {
    CRouletteScene* scene = roulette_board::Scene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->msgWindows : nullptr;
    if (windows != nullptr && !windows->IsSelectIdle()) return;
    if (windows != nullptr) windows->CloseQuestion();
    // Yes is choice 0 without a cancel. If the windows have gone, the answer counts as no and
    // betting continues.
    const bool yes = windows != nullptr && !windows->IsCancelled() && windows->GetChoice() == 0;
    if (yes) EndBettingByPlayer();
    else SetState(&CRouletteTaskLayout::BettingResume);
}

void CRouletteTaskLayout::OpenStake() {
    using namespace roulette_board;
    ruleMenuOpen = 0;
    const int32_t current = CanonicalBet(cursorRow, cursorColumn);
    int32_t initial = current;
    // The tests for chips and places concern new bets only. A spot that already has a bet can be
    // opened to change or remove it even when the player holds nothing.
    if (current == 0) {
        if (ChipsHeld() <= 0 || (EventMode() && PlacesUsed() >= kBetEventPlaces)) {
            TypeText(ChipsHeld() <= 0 ? BoundOrBuiltIn(NotEnoughChipsText, kBetTooFewChips)
                                     : BoundOrBuiltIn(RouletteBetSpotLimitText, kBetFivePlaces));
            frameCounter = 0;
            SetState(&CRouletteTaskLayout::BettingResume);
            return;
        }
        initial = lastStake;
    }
    // The chips already on this spot can be staked again, so they count as held.
    initial = std::min(initial, ChipsHeld() + current);
    // This spot's own bet is added back, as it will be replaced. Were the limit 1000, with 900 on
    // the table and 300 of it here, up to 400 could be staked.
    const int32_t maximum = TableLimit() + current - TotalBet();
    if (maximum <= 0) {
        SetState(&CRouletteTaskLayout::BettingResume);
        return;
    }
    if (CRouletteScene* scene = Scene()) scene->bettingActive = 0;
    CutCamera(kBoardShotCloseUp);
    CActionMinigameBet* window = StakeWindow();
    if (window == nullptr) {
        // No stake window: the spot keeps its bet.
        SetState(&CRouletteTaskLayout::BettingResume);
        return;
    }
    // A window still closing from before is waited for.
    if ((window->m_betFlags & kMinigameBetOpen) != 0) return;
    // Each stake starts at the units place, wherever the last one was edited.
    window->SetUnitDigits(1);
    window->SetLabels(BoundOrBuiltIn(HeldChipsLabelText, kBetHeldLabel),
                      BoundOrBuiltIn(BetChipsLabelText, kBetStakeLabel));
    window->m_minimum = 0;
    window->m_staked = current;
    window->m_repeatInterval = roulette_board::StakeRepeatInterval();
    window->m_betFlags = kMinigameBetFrameShown | kMinigameBetCommit | kMinigameBetLive | kMinigameBetConfirmCue;
    // Recorded before Setup starts the window. StakeDone works out the final holdings from this
    // number.
    chipsAtStake = ChipsHeld();
    window->Setup(maximum, kChipCounter, initial);
    stakeShown = window->m_value;
    roulette_board::PlayInterface(mng_billiard::kBilliardCueOpen);
    ShowCursor(false);
    m_waitTimer = 1;
    SetState(&CRouletteTaskLayout::StakeWait);
}

void CRouletteTaskLayout::StakeWait() {
    // Makes ShownAmount use the window's value, so the stack on the table grows and shrinks with
    // the choice.
    stakeWindowOpen = 1;
    stakeCancelled = 0;
    CActionMinigameBet* window = StakeWindow();
    mng_billiard::CBilliardInputBase* in = Input();
    // A missing window counts as decided, so the step cannot wait for ever.
    const bool decided = window == nullptr || (window->m_betFlags & kMinigameBetDecided) != 0;
    // A stake already confirmed is not cancelled while the window runs its close delay.
    const bool closing = window != nullptr && (window->m_betFlags & kMinigameBetConfirmed) != 0;
    if (!decided && !closing && in != nullptr && in->IsDecided(mng_billiard::BilliardCancelMask()) != 0) {
        stakeCancelled = 1;
        roulette_board::PlayInterface(mng_billiard::kBilliardCueOpen);
    }
    if (window != nullptr && window->m_value != stakeShown) {
        stakeShown = window->m_value;
        if (stakeShown != 0) roulette_board::PlayCommon(1, 1);
        else roulette_board::PlayInterface(mng_billiard::kBilliardCueOpen);
    }
    if (decided || stakeCancelled != 0) {
        stakeWindowOpen = 0;
        // Confirming and cancelling both end in StakeDone, and stakeCancelled tells it which one
        // happened.
        StepNow(&CRouletteTaskLayout::StakeDone);
    }
}

void CRouletteTaskLayout::StakeDone() {
    stakeWindowOpen = 0;
    CActionMinigameBet* window = StakeWindow();
    if (stakeCancelled == 0 && window != nullptr) {
        using namespace roulette_board;
        int32_t& cell = CanonicalBet(cursorRow, cursorColumn);
        const int32_t old = cell;
        // Never more than the chips held with this spot's bet lifted.
        const int32_t value = std::clamp(window->m_value, 0, std::max(chipsAtStake + old, 0));
        // A window in live mode moves its holdings only on screen: the chips held end at what they were when
        // it opened, plus the old bet, less the new one, whether or not the window wrote them itself.
        const int32_t want = chipsAtStake + old - value;
        // With 1000 held at opening, an old bet of 200 and a new one of 500, the player must end
        // with 700. Only the difference from the present count is booked, so nothing moves if the
        // count is already right.
        if (ChipsHeld() != want) AddChips(want - ChipsHeld(), kChipsNoNotice);
        cell = value;
        // This becomes the quick bet's amount. Confirming 0 removes the bet and leaves the quick
        // bet with nothing to place.
        lastStake = value;
        ShowOdds();
    }
    // The window is closed after a cancel as well, and in that case the bet and chips are left
    // alone.
    if (window != nullptr) window->Deactivate(0);
    ruleMenuOpen = 0;
    SetState(&CRouletteTaskLayout::BettingResume);
}

void CRouletteTaskLayout::EndBettingByPlayer() {
    // Records that the player ended betting, as against the timer running out.
    endedByPlayer = 1;
    StepNow(&CRouletteTaskLayout::EndBetting);
}

void CRouletteTaskLayout::EndBetting() {
    // Both the timer and the player can lead here. Once betting has ended, m_idle makes another
    // call do nothing.
    if (betsOnTable == 0 || m_idle != 0) return;
    // The bets stay marked as on the table until the result is shown: a player who leaves while the ball
    // rolls gets them back.
    stakeWindowOpen = 0;
    // The bets still count as on the table, so without this the countdown in Update would go on.
    betTimer = 0;
    ShowScreens(false, false);
    SetMessageOpen(0);
    ShowCursor(false);
    if (CActionMinigameBet* window = StakeWindow(); window != nullptr && (window->m_betFlags & kMinigameBetOpen) != 0)
        window->Deactivate(0);
    if (CRouletteScene* scene = roulette_board::Scene()) {
        scene->bettingActive = 0;
        // The timer may run out while the end question is asked: the question must not outlive betting.
        if (scene->msgWindows != nullptr) scene->msgWindows->CloseQuestion();
    }
    // With the state and cursor handlers unbound the task does no more work of its own until
    // ShowResult binds a new step. m_idle marks it as finished.
    Unbind(mng_billiard::kBindState);
    Unbind(mng_billiard::kBindDraw10);
    m_idle = 1;
}

void CRouletteTaskLayout::ShowResult(int32_t number) {
    ResetHandlers();
    m_idle = 0;
    resultNumber = number;
    // The visit no longer refunds the bets from here. The amounts themselves stay stored, so the
    // chips can still be drawn and scored.
    betsOnTable = 0;
    SetState(&CRouletteTaskLayout::ResultCloseUp);
}

void CRouletteTaskLayout::ResultCloseUp() {
    int32_t row = 0, column = 0;
    NumberCell(resultNumber, &row, &column);
    float u = 0.0f, v = 0.0f;
    CellPosition(row, column, &u, &v);
    float cell[3] = {0.0f, 0.0f, 0.0f};
    // The middle value, the height, stays 0, so the camera aims at the cloth and not at the top of
    // a stack.
    BoardToTable(u, v, &cell[0], &cell[2]);
    if (camera != nullptr) camera->PrepareCloseUp(cell);
    m_waitTimer = kRouletteCloseUpWait;
    SetState(&CRouletteTaskLayout::WaitCloseUp);
}

void CRouletteTaskLayout::WaitCloseUp() {
    if (camera != nullptr) {
        // The camera is moved by this step until it is done. Without a camera the result goes
        // straight on to the marker.
        camera->Run();
        if (!camera->IsDone()) return;
    }
    SetState(&CRouletteTaskLayout::MarkerStart);
}

void CRouletteTaskLayout::MarkerStart() {
    ShowWinMarker(true);
    markerProgress = 0.0f;
    StepNow(&CRouletteTaskLayout::MarkerDrop);
}

void CRouletteTaskLayout::MarkerDrop() {
    // Rises by a twentieth each step, so the drop takes about 20 steps, and the cap makes the last
    // one land exactly.
    markerProgress = std::min(markerProgress + 0.05f, 1.0f);
    int32_t row = 0, column = 0;
    NumberCell(resultNumber, &row, &column);
    float u = 0.0f, v = 0.0f;
    CellPosition(row, column, &u, &v);
    float x = 0.0f, z = 0.0f;
    BoardToTable(u, v, &x, &z);
    const float p = markerProgress;
    // The marker starts 0.2 above the stack and falls faster and faster: halfway through it is
    // still 0.175 above, and at 1 it rests on the chips.
    const float y = StackHeight(row, column) + 0.2f - 0.2f * p * p * p;
    if (CRouletteScene* scene = roulette_board::Scene(); scene != nullptr && scene->winMarker != nullptr)
        scene->winMarker->Place(EntityVec4{x, y, z, 1.0f}, scene->winMarker->rotation);
    if (markerProgress < 1.0f) return;
    m_waitTimer = 15;
    SetState(&CRouletteTaskLayout::ShowNumber);
}

namespace {
// The result display of the number's colour: black, red, or the green of 0 and 00.
CRouletteCSEManager::CNumber* NumberDisplay(CRouletteCSEManager& screens, int32_t number) {
    switch (BoardNumberColour(number)) {
    case 1: return &screens.redNumber;
    case 2: return &screens.number0;
    default: return &screens.blackNumber;
    }
}
}  // namespace

void CRouletteTaskLayout::ShowNumber() {
    CRouletteScene* scene = roulette_board::Scene();
    if (CRouletteCSEManager* screens = scene != nullptr ? scene->cse : nullptr) {
        NumberDisplay(*screens, resultNumber)->Show(resultNumber);
        screens->numberFuchi.Show(resultNumber);
    }
    // Shifting starts from the end so that each entry is copied before it is overwritten. The
    // oldest result drops out and the newest is first.
    for (int32_t i = kHistoryLength - 1; i > 0; --i) history[i] = history[i - 1];
    history[0] = resultNumber;
    m_waitTimer = 120;
    SetState(&CRouletteTaskLayout::HideNumber);
}

void CRouletteTaskLayout::HideNumber() {
    CRouletteScene* scene = roulette_board::Scene();
    if (CRouletteCSEManager* screens = scene != nullptr ? scene->cse : nullptr) {
        CRouletteCSEManager::CNumber* display = NumberDisplay(*screens, resultNumber);
        // The step repeats until the animation is over. The display is chosen again from the same
        // number, so it is the one ShowNumber opened.
        if (!display->AnimationFinished()) return;
        display->Hide();
        screens->numberFuchi.Hide(resultNumber);
    }
    SetState(&CRouletteTaskLayout::EndResult);
}

void CRouletteTaskLayout::EndResult() {
    Unbind(mng_billiard::kBindState);
    Unbind(mng_billiard::kBindDraw10);
    // Marks the result as finished. The bets and marker stay until StartBetting or ClearBets
    // resets them.
    m_idle = 1;
}

}  // namespace mng_roulette
