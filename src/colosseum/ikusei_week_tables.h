// The training-week tables of a disciple under "data/ikusei/ikusei_param/": the training deltas of one table
// level (29 rows x 7 columns), the skip chances (condition band x morale band), the self-training weights
// (3 rows x morale band) and the shared injury chances (Hp band x condition band). Cells are signed decimal
// text; a cell outside the table, an empty or non-decimal cell, or a table that failed reads as 0.
#pragma once

#include <cstdint>

#include "src/file/file_tougijyo.h"

constexpr const char* kIkuseiTrainingFormat = "data/ikusei/ikusei_param/%02d_%s_n_menu_lv%d.bin";
constexpr const char* kIkuseiSaboriFormat = "data/ikusei/ikusei_param/%02d_%s_sabori.bin";
constexpr const char* kIkuseiSelfTrainingFormat = "data/ikusei/ikusei_param/%02d_%s_self_training.bin";
constexpr const char* kIkuseiHurtPath = "data/ikusei/ikusei_param/ft_hurt.bin";

constexpr int32_t kIkuseiInjuredRow = 27;
constexpr int32_t kIkuseiSkippedRow = 28;

// A cell as a signed 32-bit decimal (optional sign); 0 when absent, not decimal or out of range.
int32_t IkuseiCellInt(const CFileTougijyoTable* table, uint32_t column, uint32_t row);

// The training-table row of regular menu 0-8 at facility level 0-2: 9 x level + the menu's position; a level
// above 2 uses row 0, a menu outside 0-8 -1 (no row).
int32_t IkuseiTrainingRow(int32_t menu, int32_t level);

class CFileIkuseiTrainingParam : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiSaboriParam : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiSelfTrainingParam : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileIkuseiHurtParam : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
