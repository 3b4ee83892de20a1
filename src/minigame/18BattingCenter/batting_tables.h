// The batting tables as the game reads them: the pitch types and the per-course pitch lists built from
// pitch.tec and type.tec, and the queries over batting_item.tec, billboard_item.tec and pinup.tec (prizes by
// score, rank, clear threshold, billboard prize, pin-up pictures, areas, prizes and ring order). Every query
// answers "none" when its table is absent.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

class teResourceCSV;

enum MGBattingGameKind : int32_t {
    kBattingEasy = 0,
    kBattingNormal = 1,
    kBattingHard = 2,
    kBattingUltraHard = 3,
    kBattingKing = 4,
    kBattingRanking = 5,
    kBattingNoKind = 6,
};
constexpr int32_t kBattingCourseCount = 6;

constexpr int32_t kPitchTypeRows = 480;
constexpr int32_t kPitchListRows = 80;
constexpr int32_t kPitchTypeNameBytes = 64;
constexpr int32_t kBattingPrizeCapacity = 18;
constexpr int32_t kPinupRingCapacity = 16;
constexpr int32_t kPinupPathBytes = 128;

const char* CourseName(int32_t kind);
int32_t CourseIndexOfName(const char* name);
int32_t CourseGroup(int32_t kind);

struct MGBattingPitchType {
    float speed;
    float shownLow;
    float shownHigh;
    int32_t displayType;
    MGBattingVec breakVec;
    char name[kPitchTypeNameBytes];
};

struct MGBattingPitchTypeTable {
    int32_t count = 0;
    int32_t dropped = 0;  // rows of type.tec beyond the table, reported by Build
    MGBattingPitchType rows[kPitchTypeRows];
    MGBattingPitchTypeTable();
    void Reset();
    // Fills the table from type.tec in row order; false when rows were dropped.
    bool Build(const teResourceCSV* type);
};

struct MGBattingPitchLists {
    int32_t count[kBattingCourseCount] = {};
    int32_t entries[kBattingCourseCount][kPitchListRows] = {};
    int32_t dropped = 0;
    // Fills the lists from pitch.tec (course names, type names looked up in the type table); false when rows
    // beyond a course's 80 were dropped.
    bool Build(const teResourceCSV* pitch, const MGBattingPitchTypeTable& types);
};

int32_t PitchTypeIndexOfName(const MGBattingPitchTypeTable& types, const char* name);
const MGBattingPitchType& PitchTypeRow(const MGBattingPitchTypeTable& types, int32_t index);
int32_t ClampDisplayType(const MGBattingPitchTypeTable& types, int32_t index);

struct MGBattingPrize {
    int32_t item;
    int32_t kind;  // 0 course prize, 1 billboard prize, 2 pin-up prize
};
struct MGBattingPrizeList {
    uint32_t count = 0;
    MGBattingPrize entries[kBattingPrizeCapacity] = {};
};

struct MGBattingPinupRing {
    int32_t count = -1;
    int32_t index = -1;
    int32_t rows[kPinupRingCapacity] = {};
    int32_t done[kPinupRingCapacity] = {};
    // The row at the current index, -1 without a ring.
    int32_t Current() const;
    int32_t Next() const;
    // Marks the current row done and moves on (nothing without a ring).
    void Advance();
};

// The five tables in load order; any may be null.
struct MGBattingTables {
    const teResourceCSV* pitch = nullptr;
    const teResourceCSV* type = nullptr;
    const teResourceCSV* battingItem = nullptr;
    const teResourceCSV* billboardItem = nullptr;
    const teResourceCSV* pinup = nullptr;
};

int32_t PrizeForScore(const MGBattingTables& t, int32_t kind, int32_t score, int32_t n);
int32_t RankForScore(const MGBattingTables& t, int32_t kind, int32_t score);
int32_t TopThreshold(const MGBattingTables& t, int32_t kind);
int32_t RandomBillboardItem(const MGBattingTables& t);
int32_t PinupCount(const MGBattingTables& t);
const char* PinupPicture(const MGBattingTables& t, int32_t row);
// The picture's file path; false (out empty) without a picture or when the path would not fit.
bool PinupPicturePath(const MGBattingTables& t, int32_t row, char* out, uint32_t outBytes);
int32_t PinupItem(const MGBattingTables& t, int32_t row);
struct MGBattingPinupArea {
    float radius;
    MGBattingVec centre;
};
void PinupArea(MGBattingPinupArea& out, const MGBattingTables& t, int32_t row, int32_t k);
int32_t PinupAreaCount(const MGBattingTables& t, int32_t row);
void PinupOrder(MGBattingPinupRing& ring, const MGBattingTables& t, int32_t start);

// Appends while the list has room; false when the prize was dropped.
bool AddPrize(MGBattingPrizeList& list, int32_t item, int32_t kind);
void AddCoursePrizes(MGBattingPrizeList& list, const MGBattingTables& t, int32_t kind, int32_t score);
void AddPinupPrizes(const int32_t* doneFlags, const MGBattingPinupRing& ring, MGBattingPrizeList& list,
                    const MGBattingTables& t);

struct MGBattingChoice {
    int32_t enabled;
    float weight;
    int32_t age;
};
struct MGBattingChoiceTable {
    int32_t count;
    MGBattingChoice* entries;
};
int32_t PickAntiRepeat(MGBattingChoiceTable& table);
void EnableAll(MGBattingChoiceTable& table);
void DisableAll(MGBattingChoiceTable& table);

// Held in inventory list 0, 1 or 2.
bool BattingItemHeld(int32_t item);
