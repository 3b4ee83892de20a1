// Three small actions that own one resource each for their lifetime: the sprite pack manager (74) keeps
// the sprite texture pack mounted as "data/sprite"; the special-face manager (233) owns the special-face
// registry and purges faces without users every frame; the patch action (202) lives for one update and,
// during mission type 131, holds a loading-screen request while it exists.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/file/file_archive_tex.h"

constexpr int32_t kPatchMissionType = 131;
constexpr int32_t kPatchLoadingDelayMs = 30;

// The sprite texture pack: a texture pack loader whose textures are addressed under "data/sprite".
class CFileSpriteArchiveTex : public CFileArchiveTex {
public:
    explicit CFileSpriteArchiveTex(const char* path);
};

class CActionSpriteFileManager final : public CActionBase {
public:
    CActionSpriteFileManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // A pack still loading is finished first (the file manager runs until no request is active).
    ~CActionSpriteFileManager() override;
    void CreateDrawNode() override {}
    CFileSpriteArchiveTex* GetLoader() const { return m_loader; }

private:
    CFileSpriteArchiveTex* m_loader = nullptr;
};

class CActFaceSpecialFileManager final : public CActionBase {
public:
    CActFaceSpecialFileManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActFaceSpecialFileManager() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}
};

class CActionPatch final : public CActionBase {
public:
    CActionPatch(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPatch() override;
    void Update() override { Kill(); }
    void Draw() override {}
    void CreateDrawNode() override;

private:
    uint32_t m_word = 0;
};
