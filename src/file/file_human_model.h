// The human model table ("data/boot/human_model.bin"): per stage, the model names and the protagonist.
// A binary table (see src/file/file_csv.h) whose column 0 names a row's stage by its stage-id text
// ("STID_..."); column 5 holds the protagonist's model, column 6 the partner's and column 8 the stage's
// protagonist by name. Rows run in stage order: a row that leaves a model column empty takes the text of the
// nearest row above it that has one.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CFileHumanModel : public CFileCSV {
public:
    enum : uint32_t { kColStage = 0, kColPlayerModel = 5, kColPartnerModel = 6, kColProtagonist = 8 };

    CFileHumanModel(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The text of a column of the table for the stage, walking back to the nearest earlier row that has one;
    // null without the table or the scenario state, for a stage no row names, or when no row up to the
    // stage's holds a text in the column.
    const char* GetModelName(int32_t column, int32_t stage) const;
    // The stage's protagonist (0-3): its row's column 8 matched against the protagonists' names (any case);
    // -1 without the table, for a stage no row names or a name that is no protagonist's.
    int32_t GetStageProtagonist(int32_t stage) const;
    // The first row whose stage column names the stage; -1 when none does (or no table).
    int32_t FindStageRow(int32_t stage) const;

    void* table = nullptr;
};

// The table the boot load creates; null until then and after its unload.
inline CFileHumanModel* g_pFileHumanModel = nullptr;
