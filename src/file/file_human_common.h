// The loaders of the data every character shares: the human info file ("data/chara_common/info.bin"),
// the human lists ("list.par"), the colour lists ("color.par"), the skeleton models ("bone.par") and the
// common textures (the first folder prefix + "common.par", which also counts each texture's variants).
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"
#include "src/file/file_archive_tex.h"
#include "src/file/human_array.h"

class CMesh;

class CFileHumanInfoASync : public CFileBase {
public:
    explicit CFileHumanInfoASync(const char* path);
    // Cancels and waits when not loaded, then destroys the info objects.
    ~CFileHumanInfoASync() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    void* info = nullptr;  // the parsed file, or null
};

class CFileHumanListASync : public CFileArchive {
public:
    explicit CFileHumanListASync(const char* path);
    // Destroys every human list and frees the human name list.
    ~CFileHumanListASync() override;
    void RegisterMembers(const char* memberPath) override;
};

class CFileColorListASync : public CFileArchive {
public:
    explicit CFileColorListASync(const char* path);
    // Frees the colour name list and destroys the colour lists.
    ~CFileColorListASync() override;
    void RegisterMembers(const char* memberPath) override;
};

class CFileHumanBoneASync : public CFileArchive {
public:
    explicit CFileHumanBoneASync(const char* path);
    // Deletes every skeleton mesh.
    ~CFileHumanBoneASync() override;
    void RegisterMembers(const char* memberPath) override;
    HumanArray<CMesh*, 64> meshes;
};

// One texture base name of the common textures and its variants: one more than the highest variant number
// 0-19 seen, the highest of 20-49 less 19, the highest of 50-99 less 49.
struct HumanTextureVariant {
    uint8_t baseKey[32];
    uint8_t lowCount;
    uint8_t middleCount;
    uint8_t highCount;
};

class CFileHumanCommonTex : public CFileArchiveTex {
public:
    CFileHumanCommonTex(const char* path, uint32_t heapCategory);
    ~CFileHumanCommonTex() override;
    void RegisterMembers(const char* memberPath) override;
    // Records one texture member ("name" or "name_NN"): false for no path or an empty base name.
    bool CountVariant(const char* memberPath);
    // The variant counts of a model's texture base name (a "_NN" suffix of the key's name is stripped);
    // every given output is zeroed first.
    void GetVariantCounts(const uint8_t nameKey[32], uint8_t* low, uint8_t* middle, uint8_t* high) const;
    HumanArray<HumanTextureVariant, 16> variants;
};
