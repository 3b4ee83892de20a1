// Face tables from archives: the common face-hit archive "data/chara_common/face_hit.par" (25 tables: a
// group 0-4 of five parts each, used by timed effect events) and the special face archives
// "data/chara_common/face_sp/%s.par" of a fixed table of 29 models (up to 50 tables each, by number), with
// the global face-hit loader and the registry of special-face loaders with their use counts.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"

namespace vqd {
struct cgs_model;
}

constexpr uint32_t kFaceHitSlots = 25;
constexpr uint32_t kFaceSpecialSlots = 50;
constexpr uint32_t kSpecialFaceModels = 29;
constexpr uint32_t kFaceHitNoTableModels = 9;
constexpr uint32_t kFaceHitGroup4Models = 32;

class CFileFaceHit : public CFileArchive {
public:
    explicit CFileFaceHit(const char* path);
    // Cancels and waits when not loaded, then frees every table.
    ~CFileFaceHit() override;
    // A member goes to slot 5 x group + part, taken from the names in its file name.
    void RegisterMembers(const char* memberPath) override;
    void* tables[kFaceHitSlots] = {};
};

class CFileFaceSpecial : public CFileArchive {
public:
    explicit CFileFaceSpecial(const char* path);
    ~CFileFaceSpecial() override;
    // A member goes to the slot of the number before the first '_' of its file name (0-49).
    void RegisterMembers(const char* memberPath) override;
    void* tables[kFaceSpecialSlots] = {};
};

// The model names of the special-face table (in table order) and of the two face-hit exception lists.
extern const char* const kSpecialFaceModelNames[kSpecialFaceModels];
extern const char* const kFaceHitNoTableNames[kFaceHitNoTableModels];
extern const char* const kFaceHitGroup4Names[kFaceHitGroup4Models];

// The global face-hit loader.
void LoadFaceHitFile();
void ReleaseFaceHitFile();
CFileFaceHit* GetFaceHitFile();
// The face-hit table of a model for slot 0-24, bound to the target model; null when there is none.
void* FindFaceHitTable(const char* modelName, int32_t slot, const vqd::cgs_model* target);

// The special-face registry.
void CreateSpecialFaceRegistry();
void DestroySpecialFaceRegistry();
// 1 (and one more use; the loader is created on the first) when the model is in the table, else 0.
int32_t RequestSpecialFace(const uint8_t nameKey[32]);
void ReleaseSpecialFace(const uint8_t nameKey[32]);
// Deletes every loader whose use count is 0.
void PurgeSpecialFaces();
// 1 without a registry or when every existing loader has loaded; else 0.
int32_t AreSpecialFacesLoaded();
// Table `column` of the model's loaded special-face archive, bound to the target; null when there is none.
void* FindSpecialFaceTable(const uint8_t nameKey[32], uint32_t column, const vqd::cgs_model* target);
int32_t FindSpecialFaceIndex(const uint8_t nameKey[32]);
CFileFaceSpecial* GetSpecialFaceLoader(uint32_t index);
uint8_t GetSpecialFaceUses(uint32_t index);
