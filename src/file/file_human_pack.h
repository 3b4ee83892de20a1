// CFileHumanPackASync: a character pack ("data/chara_arc/" + name + ".par") that bundles many models with
// their textures for one stage or scene. Its member hook turns the pack's loose textures ("/dds/") into
// textures, and brings every model folder's files into the human caches: a model's container is filled
// by the pack that created it (later packs only take references), texture lists ("thl") fill the model's
// texture list (number 99) or create or reference a colour. The pack holds one reference on every
// container and colour it met and releases them when it goes.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"
#include "src/file/human_array.h"

class CFileHumanMeshInterface;
namespace human_draw {
class CHumanMeshContainer;
class CHumanColor;
}  // namespace human_draw

constexpr uint32_t kHumanModelTextureList = 99;

class CFileHumanPackASync : public CFileArchive {
public:
    // With keepCompressed the pack is loaded index-only and its members stay packed (nothing is registered).
    CFileHumanPackASync(const char* path, uint32_t heapCategory, bool keepCompressed = false);
    // Cancels and waits when not loaded, then releases every container, colour and texture it holds.
    ~CFileHumanPackASync() override;
    void RegisterMembers(const char* memberPath) override;
    void RegisterModelMember(const char* memberPath, int32_t folderKind, const uint8_t modelKey[32], int32_t sameModel);
    // One member of a model folder; mesh is the interface to fill, or null when the pack only references it.
    void LoadModelMember(const char* memberPath, const uint8_t modelKey[32], int32_t folderKind,
                         CFileHumanMeshInterface* mesh);

    HumanArray<human_draw::CHumanMeshContainer*, 64> models;
    HumanArray<human_draw::CHumanColor*, 64> colours;
    HumanArray<int32_t, 64> textures;
    uint8_t lastModelKey[32] = {};
    int32_t ownsContainer = 0;

private:
    void LoadTextureList(const char* memberPath, const uint8_t modelKey[32], int32_t folderKind,
                         CFileHumanMeshInterface* mesh);
};
