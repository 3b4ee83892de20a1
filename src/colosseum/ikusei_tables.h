// The dojo's data tables: the fighter table and the comment tables of the parameter pack
// "data/ikusei/ikusei_param%s.par", the facility-upgrade table and the six message tables under
// "data/pause/tougijyo/". All are binary tables of text cells (checked against their buffer when they
// arrive); a cell outside the table, an empty cell, a table that was refused or failed to load reads as no
// text, and a number cell as 0.
#pragma once

#include <cstdint>

#include "src/file/file_tougijyo.h"

class FarmSaveBlock;

constexpr const char* kIkuseiParamPackFormat = "data/ikusei/ikusei_param%s.par";
constexpr const char* kIkuseiParamMount = "data/ikusei/ikusei_param";
constexpr const char* kIkuseiFighterPath = "data/ikusei/ikusei_param/ikusei_fighter.bin";
constexpr const char* kIkuseiMasterCommentFormat = "data/ikusei/ikusei_param/%02d_%s_master_comment.bin";
constexpr const char* kIkuseiSelfCommentFormat = "data/ikusei/ikusei_param/%02d_%s_self_comment.bin";
constexpr const char* kIkuseiFarmUpdatePath = "data/pause/tougijyo/ikusei_farm_u.bin";
constexpr int32_t kIkuseiFighterRows = 50;

// The file-name code of disciple 0-4; null outside.
const char* GetDiscipleFileCode(int32_t disciple);

// A cell read as an unsigned decimal: 0 when absent or not decimal, 0xFFFFFFFF on overflow.
uint32_t IkuseiCellUint(const CFileTougijyoTable* table, uint32_t column, uint32_t row);
// A cell's text; null when absent, empty or the table is not ready.
const char* IkuseiCellText(const CFileTougijyoTable* table, uint32_t column, uint32_t row);

// One opponent of the fighter table.
struct IkuseiFighterRow {
    uint32_t vitality = 0;      // column 1
    uint32_t values[4] = {};    // columns 2-5: the arena's opponent value rows 0-3
    const char* name = nullptr; // column 6: display name
    const char* key = nullptr;  // column 7: character key
};

class CFileIkuseiFighter : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
    IkuseiFighterRow GetFighter(uint32_t row) const;
};

// Comment tables: column 0 the text, columns 1-9 conditions on HpMax, StatA, StatB, StatC, Condition,
// Morale, learned special moves, learned skills and TurnsUsed.
class CFileIkuseiComment : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
    // The text of the first row whose nine conditions all hold for the values (in column order 1-9);
    // null when no row does.
    const char* SelectComment(const uint32_t values[9]) const;
};

// A condition cell against a value: an absent cell holds; a cell opening with the Shift-JIS star (0x81
// 0x9A) holds when value < the number after the star; any other cell holds when value >= its number.
bool MatchCommentCondition(const char* cell, uint32_t value);
// The nine values a comment table compares for disciple d of the block.
void GetCommentValues(const FarmSaveBlock& block, int32_t disciple, uint32_t out[9]);

// Facility-upgrade prices: rows 0-8 the facilities, column 2 the price of level 1, column 3 of level 2.
class CFileIkuseiFarmUpdate : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
    // The price of raising facility 0-8 to level 1 or 2; 0 (fully upgraded) otherwise.
    uint32_t GetPrice(int32_t facility, int32_t level) const;
};

// The message window's six tables.
class CFileIkuseiMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiRmenuMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiSMenuMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiSkillMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiSSkillMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiTournamentMsg : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
    // Column 2 of a row: the match prize (0 when absent).
    uint32_t GetPrize(uint32_t row) const { return IkuseiCellUint(this, 2, row); }
};
