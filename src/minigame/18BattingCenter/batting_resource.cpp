#include "src/minigame/18BattingCenter/batting_resource.h"

#include <new>

#include "engine/base/heap_category.h"
#include "src/file/file_texture.h"
#include "src/file/resource_csv.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/stage/stage_action.h"

namespace {
const char* const kBattingTablePaths[kBattingTableCount] = {
    "data/minigame/batting/pitch.tec",          "data/minigame/batting/type.tec",
    "data/minigame/batting/batting_item.tec",   "data/minigame/batting/billboard_item.tec",
    "data/minigame/batting/pinup.tec",
};
}  // namespace

MGBattingResource::MGBattingResource() { g_Batting.resource = this; }

MGBattingResource::~MGBattingResource() {
    Release();
    if (g_Batting.resource == this) g_Batting.resource = nullptr;
}

bool MGBattingResource::Load(uint32_t loaderFlags) {
    if (!m_loadStarted) {
        flags = loaderFlags;
        // Only the batting stage has a cage: anywhere else no stage meshes or targets are set up.
        m_hasStage = GetCurrentStageId() == kBattingStageId;
        targetReady = m_hasStage ? 0u : 0x1FFFFu;
        m_loadStarted = true;
    }
    for (int32_t i = 0; i < kBattingTableCount; ++i) {
        if (m_tables[i] == nullptr) m_tables[i] = teResourceCSV::Acquire(kBattingTablePaths[i]);
        if (m_tables[i] == nullptr) return false;
    }
    return true;
}

bool MGBattingResource::Poll() {
    if (m_built) return true;
    if (!m_loadStarted) return false;
    for (teResourceCSV* table : m_tables)
        if (table != nullptr && !table->IsLoaded()) return false;
    if (m_hasStage) targetReady = 0x1FFFFu;
    pitchTypes.Build(m_tables[kBattingTableType]);
    pitchLists.Build(m_tables[kBattingTablePitch], pitchTypes);
    // The pitch tables live on in the built lists.
    teResourceCSV::Release(m_tables[kBattingTablePitch]);
    teResourceCSV::Release(m_tables[kBattingTableType]);
    m_tables[kBattingTablePitch] = m_tables[kBattingTableType] = nullptr;
    m_built = true;
    return true;
}

void MGBattingResource::Release() {
    for (teResourceCSV*& table : m_tables) {
        teResourceCSV::Release(table);
        table = nullptr;
    }
    ReleaseAllPictures();
    m_loadStarted = m_built = false;
}

const teResourceCSV* MGBattingResource::GetTable(int32_t index) const {
    return index >= 0 && index < kBattingTableCount ? m_tables[index] : nullptr;
}

MGBattingTables MGBattingResource::Tables() const {
    return {m_tables[0], m_tables[1], m_tables[2], m_tables[3], m_tables[4]};
}

bool MGBattingResource::RequestPicture(int32_t row) {
    for (const Picture& p : m_pictures)
        if (p.row == row) return true;
    char path[kPinupPathBytes];
    if (!PinupPicturePath(Tables(), row, path, sizeof path)) return false;
    auto* loader = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_MISSION, 4, true, 0, 0, 0, false);
    if (loader == nullptr) return false;
    m_pictures.push_front({row, loader});
    return true;
}

bool MGBattingResource::ArePicturesLoaded() const {
    for (const Picture& p : m_pictures)
        if (!p.loader->IsLoaded()) return false;
    return true;
}

void MGBattingResource::ReleasePicture(int32_t row) {
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        if (it->row != row) continue;
        delete it->loader;
        m_pictures.erase(it);
        return;
    }
}

void MGBattingResource::ReleaseAllPictures() {
    for (Picture& p : m_pictures) delete p.loader;
    m_pictures.clear();
}

int32_t MGBattingResource::GetPictureTextureId(int32_t row) const {
    for (const Picture& p : m_pictures)
        if (p.row == row) return p.loader->IsLoaded() && p.loader->result == 1 && p.loader->texture >= 0 ? p.loader->texture : 0;
    return 0;
}
