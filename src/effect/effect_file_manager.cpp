/*
 * Holds the effect resources in a grid: a row fixes the file kind, folder and naming, a column
 * picks one file. A cell is filled either by Request, which builds a path and starts a loader, or
 * by RegisterMembers, which matches an archive member to a cell and passes its bytes to StoreData.
 * The first to fill a cell wins, and both ways leave it alone until Release empties it. Since
 * contents may sit in the loader or in the entry itself, the getters look at the entry's state
 * before they choose where to read.
 */
#include "src/effect/effect_file_manager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/track_data_table.h"
#include "src/file/file_texture.h"
#include "src/mission/mission_flags.h"
#include "src/motion/file_mep.h"
#include "src/msg/language_index.h"

namespace {
namespace effect_file_table {

// How a row names its columns.
enum class Naming {
    // Column 7 with "trc%d%d" gives "trc07".
    kTwoDigits,   // format with c / 10 and c % 10
    // Column 0 with "lens_flare%d_64" gives "lens_flare1_64".
    kPlusOne,     // format with c + 1
    kColumn,      // format with c
    // The column indexes the list directly, so a list needs at least as many elements as its row
    // has columns.
    kList,        // the names of the list (null: no file)
    kCaption,     // "ifc_jimaku_" and the configured name
};

struct Row {
    int32_t kind;
    int32_t columns;
    const char* folder;  // null: the row is filled by archives only
    Naming naming;
    const char* format;
    const char* const* names;
};

const char* const kRow6[] = {"track_data"};
// Seven elements are written but sixteen declared, to match the row's column count. Column 0 and
// columns 7 to 15 are therefore null and read as having no file.
const char* const kRow7[16] = {nullptr,
                               "e_j_0042_chi_sibuki_e",
                               "e_j_0050_chiato_c",
                               "e_j_0052_chiato_d",
                               "e_j_0054_chiato_e",
                               "e_j_0060_chiato_g",
                               "e_j_0062_chiato_i"};
const char* const kRow8[16] = {nullptr,
                               "e_j_0043_chi_sibuki_e_nml",
                               "e_j_0051_chiato_c_nml",
                               "e_j_0053_chiato_d_nml",
                               "e_j_0055_chiato_e_nml",
                               "e_j_0060_chiato_g_nml",
                               "e_j_0062_chiato_i_nml"};
const char* const kRow9[] = {"hls_image"};
const char* const kRow10[] = {"e_j_0351_2d_moya"};
const char* const kRow14[] = {"e_j_kizuato_a", "e_j_kizuato_b"};
// The position is the column number that callers use: "pink_heart_27r" is column 25 and
// "versus_boss" is 32, as the constants of the effect-event action expect. A name inserted in the
// middle would shift all those after it.
const char* const kRow15[] = {"thunder00", "thunder01", "thunder02", "thunder03", "thunder04", "thunder05",
                              "thunder06", "thunder07", "thunder08", "thunder09", "chohan01", "chohan02",
                              "doushin_chase", "doushin_hearing", "doushin_hearing_short", "hana_flash",
                              "mj_doragiri", "mj_doratsumo", "mj_ron", "Skill_Ao_no_kigurai",
                              "Item_yomigaerinotama", "Skill_Final_maximam", "Item_migawariishi",
                              "Caba_heateye_screen", "Caba_heateye_particle", "pink_heart_27r", "pink_heart_50r",
                              "suvibal_chase", "IF7_anytime", "IF7_blackout", "IF7_blackout_end", "test_effect",
                              "versus_boss"};
const char* const kRow20[16] = {nullptr,
                                "e_j_0042_chi_sibuki_e_dspl",
                                "e_j_0050_chiato_c_dspl",
                                "e_j_0052_chiato_d_dspl",
                                "e_j_0054_chiato_e_dspl",
                                "e_j_0060_chiato_g_dspl",
                                "e_j_0062_chiato_i_dspl"};
const char* const kRow24[] = {"effect_always", "lens_flare", "track_first", "thunder00", "thunder01", "track"};
const char* const kRow25[] = {"track"};

constexpr const char* kTrackTex = "effect/track/tex/";
constexpr const char* kBloodTex = "effect/blood/tex/";
constexpr const char* k2dFirstFolder = "effect/2d/";
constexpr const char* kCaptionFolder = "effect/introduction/";
constexpr const char* kCaptionFolderEn = "effect/introduction_en/";
constexpr const char* k2dLanguageFolders[4] = {"effect/2d_ja/", "effect/2d_zh/", "effect/2d_ko/", "effect/2d_en/"};

// The index is the row number, which StartColumn and HasEffectFileName also spell out as literals.
// Moving a row means changing those places as well, and archive folders, whose last two digits
// name the row.
const Row kRows[kEffectFileRows] = {
    {kEffectFileKindTexture, 100, kTrackTex, Naming::kTwoDigits, "trc%d%d", nullptr},
    {kEffectFileKindTexture, 100, kTrackTex, Naming::kTwoDigits, "trc%d%da", nullptr},
    {kEffectFileKindTexture, 16, kTrackTex, Naming::kTwoDigits, "trc%d%de", nullptr},
    {kEffectFileKindTexture, 16, kTrackTex, Naming::kTwoDigits, "trc%d%dea", nullptr},
    {kEffectFileKindTexture, 16, kTrackTex, Naming::kTwoDigits, "rfrc%d%d", nullptr},
    {kEffectFileKindTexture, 16, kTrackTex, Naming::kTwoDigits, "rfrc%d%da", nullptr},
    {kEffectFileKindTrackData, 1, "effect/track/", Naming::kList, nullptr, kRow6},
    {kEffectFileKindTexture, 16, kBloodTex, Naming::kList, nullptr, kRow7},
    {kEffectFileKindTexture, 16, kBloodTex, Naming::kList, nullptr, kRow8},
    {kEffectFileKindTexture, 1, "test/", Naming::kList, nullptr, kRow9},
    {kEffectFileKindTexture, 1, "effect/weather/tex/", Naming::kList, nullptr, kRow10},
    {kEffectFileKindRaw, 24, "effect/weather/", Naming::kTwoDigits, "rain%d%d", nullptr},
    {kEffectFileKindRaw, 24, "effect/weather/", Naming::kTwoDigits, "haze%d%d", nullptr},
    {kEffectFileKindTexture, 4, "effect/lens_flare/tex/", Naming::kPlusOne, "lens_flare%d_64", nullptr},
    {kEffectFileKindTexture, 2, "effect/slash/", Naming::kList, nullptr, kRow14},
    {kEffectFileKindMep, 33, "effect/event/", Naming::kList, nullptr, kRow15},
    {kEffectFileKindRaw, 16, "effect/blood/", Naming::kTwoDigits, "blood_param%d%d", nullptr},
    {kEffectFileKindRaw, 16, "effect/lens_flare/", Naming::kTwoDigits, "lens_flare%d%d", nullptr},
    {kEffectFileKindTexture, 64, k2dFirstFolder, Naming::kTwoDigits, "2d%d%d", nullptr},
    {kEffectFileKindTexture, 32, nullptr, Naming::kColumn, "shockwave%02d", nullptr},
    {kEffectFileKindTexture, 16, kBloodTex, Naming::kList, nullptr, kRow20},
    {kEffectFileKindTexture, 32, nullptr, Naming::kColumn, "auratone%02d", nullptr},
    {kEffectFileKindTexture, 10, "effect/screen_effect_mask/", Naming::kTwoDigits, "test%d%d", nullptr},
    {kEffectFileKindTexture, kEffectFileCaptionNames, kCaptionFolder, Naming::kCaption, "ifc_jimaku_%s", nullptr},
    {kEffectFileKindArchive, kEffectFileArchiveColumns, "effect/", Naming::kList, nullptr, kRow24},
    {kEffectFileKindArchiveHead, 1, "effect/", Naming::kList, nullptr, kRow25},
};

// Indexed by a row's kind, so the order must follow the values of the kinds.
const char* const kExtensions[6] = {".bin", ".dds", ".mep", ".bin", ".par", ".par"};

// Starts zeroed, so a caption column has no name, and cannot be requested, until
// SetEffectCaptionName fills it.
char g_captionNames[kEffectFileCaptionNames][kEffectFileCaptionNameBytes] = {};

constexpr size_t kNameBytes = 64;

// The gate before the tables are indexed by row and column; the row is tested first because the
// column limit is read from it.
bool ValidCell(int32_t row, int32_t column) {
    return row >= 0 && row < kEffectFileRows && column >= 0 && column < kRows[row].columns;
}

// The textures of the 2-D display row under a mission with bit 29 go to registry 2; all others to 3.
uint32_t TextureRegistry(int32_t row) { return row == kEffectFile2dRow && IsMissionFlagBit29() != 0 ? 2u : 3u; }

int32_t CreateTexture(const void* bytes, size_t size, const char* name, uint32_t registry) {
    return FileCreateTexture(bytes, size, name, registry);
}

// The column a member's own digits name, for the rows whose names carry their column: the number after the
// prefix (one digit for row 13, counted from 1; two for the others); 0 for rows without digits and names
// without the prefix.
int32_t StartColumn(int32_t row, const char* name) {
    // For row 1, "trc12a" gives 12; for row 13, "lens_flare3_64" gives 3 - 1 = 2. The result is
    // only where RegisterMembers begins its search, so 0 simply means searching the whole row.
    const char* prefix = nullptr;
    int32_t digits = 2;
    int32_t offset = 0;
    switch (row) {
        case 0: case 1: case 2: case 3: prefix = "trc"; break;
        case 11: prefix = "rain"; break;
        case 12: prefix = "haze"; break;
        case 13: prefix = "lens_flare"; digits = 1; offset = -1; break;
        case 16: prefix = "blood_param"; break;
        case 17: prefix = "lens_flare"; break;
        case 18: prefix = "2d"; break;
        default: return 0;
    }
    const size_t n = std::strlen(prefix);
    if (strncasecmp(name, prefix, n) != 0) return 0;
    int32_t value = 0;
    for (int32_t i = 0; i < digits; ++i) {
        // The prefix matched, so the name has at least n characters. If it ends there, the
        // terminator fails the digit test and the loop returns before reading further.
        const char ch = name[n + size_t(i)];
        if (ch < '0' || ch > '9') return 0;
        value = value * 10 + (ch - '0');
    }
    // With row 13's offset a digit of 0 gives -1, which RegisterMembers refuses.
    return value + offset;
}

// The bytes 00 00 01 02 give 258 whatever the byte order of the machine.
uint32_t ReadBigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void* CopyBlock(const void* bytes, uint32_t size) {
    // An empty input still asks for one byte, so that it gets a block of its own: IsLoaded takes a
    // null data pointer as not loaded.
    void* block = vqd::heap_alloc_tagged(size > 0 ? size : 1, "src/effect/effect_file_manager", __LINE__);
    if (block != nullptr && size > 0) std::memcpy(block, bytes, size);
    return block;
}

// Set only when CreateEffectFileManager made the manager, so that DestroyEffectFileManager leaves
// alone one that was put into the slot by other means.
bool g_madeHere = false;

}  // namespace effect_file_table
}  // namespace

// The table's helpers by a short name (a using-directive would reach the other files built with this one).
namespace eftab = effect_file_table;

int32_t EffectFileRowKind(int32_t row) { return row >= 0 && row < kEffectFileRows ? eftab::kRows[row].kind : -1; }
int32_t EffectFileRowColumns(int32_t row) { return row >= 0 && row < kEffectFileRows ? eftab::kRows[row].columns : 0; }

// The buffer must hold kNameBytes characters. Rows named by a list return the list's own string
// and leave the buffer untouched, so callers have to use the returned pointer, not the buffer.
const char* GetEffectFileName(char* buffer, int32_t row, int32_t column) {
    if (!eftab::ValidCell(row, column)) return nullptr;
    const eftab::Row& r = eftab::kRows[row];
    switch (r.naming) {
        case eftab::Naming::kTwoDigits:
            std::snprintf(buffer, eftab::kNameBytes, r.format, column / 10, column % 10);
            return buffer;
        case eftab::Naming::kPlusOne: std::snprintf(buffer, eftab::kNameBytes, r.format, column + 1); return buffer;
        case eftab::Naming::kColumn: std::snprintf(buffer, eftab::kNameBytes, r.format, column); return buffer;
        case eftab::Naming::kList: return r.names[column];
        case eftab::Naming::kCaption:
            if (eftab::g_captionNames[column][0] == '\0') return nullptr;
            std::snprintf(buffer, eftab::kNameBytes, r.format, eftab::g_captionNames[column]);
            return buffer;
    }
    return nullptr;
}

bool HasEffectFileName(int32_t row, int32_t column) {
    // Only these rows can have valid columns without a name, either through gaps in their list or
    // an unset caption. The rest answer true without looking at the column.
    if (row != 7 && row != 8 && row != 20 && row != kEffectFileCaptionRow) return true;
    char name[eftab::kNameBytes];
    return GetEffectFileName(name, row, column) != nullptr;
}

void SetEffectCaptionName(int32_t column, const char* name) {
    if (column < 0 || column >= kEffectFileCaptionNames) return;
    // Null clears the name and a long one is cut to fit. A caption file already in the cell stays
    // there; the new name counts from the next request after a release.
    std::snprintf(eftab::g_captionNames[column], kEffectFileCaptionNameBytes, "%s", name != nullptr ? name : "");
}

// ---- loaders

CEffectFileTexture::CEffectFileTexture(const char* path, uint32_t heapCategory, uint32_t registryArg)
    : CFileBase(path, heapCategory, kFileLoadAllocFlagged, 0), registry(registryArg) {}

CEffectFileTexture::~CEffectFileTexture() {
    if (texture != -1) vqd::gs_release_texture(texture);
    texture = -1;
}

void CEffectFileTexture::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A failed or empty read creates no texture. IsLoaded tests the handle for that reason, and
    // HasFailed then reports the finished loader as failed.
    if (result == 1 && buffer != nullptr && size > 0) texture = eftab::CreateTexture(buffer, size, path, registry);
    // The file bytes are dropped as soon as the texture has been tried, so from here on the loader
    // is kept only for its texture handle. An external buffer is not this object's to free.
    if (!externalBuffer) vqd::heap_free(buffer);
    buffer = nullptr;
}

CEffectFileArchive::CEffectFileArchive(const char* path, uint32_t heapCategory, const char* mountName,
                                       int32_t columnArg, bool keepArg)
    : CFileArchive(path, heapCategory, mountName, kFileLoadAlloc, 0, false, true), column(columnArg), keep(keepArg) {}

// Turns a member path into a cell. A path ending in "01/trc12a.dds" splits into a folder ending in
// "01" and the name "trc12a": row 1, search from column 12, where the row's format gives the same
// name. A member that fits no cell is skipped silently.
void CEffectFileArchive::RegisterMembers(const char* memberPath) {
    CEffectFileManager* manager = GetEffectFileManager();
    if (memberPath == nullptr || manager == nullptr) return;
    // Folder and name without the extension.
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof path, "%s", memberPath);
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    char* name = slash + 1;
    // The dot is looked for in the name alone, so a dot in a folder name does no harm.
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    // The last two characters of the folder are the row, as two decimal digits.
    const size_t folderLength = std::strlen(path);
    if (folderLength < 2) return;
    const char tens = path[folderLength - 2];
    const char ones = path[folderLength - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return;
    const int32_t row = (tens - '0') * 10 + (ones - '0');
    if (row >= kEffectFileRows) return;
    const int32_t start = eftab::StartColumn(row, name);
    const int32_t columns = eftab::kRows[row].columns;
    if (start < 0 || start >= columns) return;
    int32_t found = -1;
    char buffer[eftab::kNameBytes];
    // The digits only shorten the search; the comparison of the full name, ignoring case, decides.
    // Columns without a name are passed over.
    for (int32_t c = start; c < columns && found < 0; ++c) {
        const char* candidate = GetEffectFileName(buffer, row, c);
        if (candidate != nullptr && strcasecmp(candidate, name) == 0) found = c;
    }
    if (found < 0) return;
    uint32_t bytes = 0;
    // Reads with the untouched memberPath, because the local copy was cut apart above.
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_EFFECT, &bytes);
    if (data == nullptr) return;
    manager->StoreData(row, found, data, bytes, memberPath, keep);
    // The block is freed whether or not the cell accepted it, so StoreData must not keep a pointer
    // into it.
    vqd::heap_free(data);
}

// ---- the manager

CEffectFileManager::CEffectFileManager() {
    // The folders are copied per manager because FollowLanguage replaces two of them, while the
    // table is constant.
    for (int32_t r = 0; r < kEffectFileRows; ++r) m_folders[r] = eftab::kRows[r].folder;
}

CEffectFileManager::~CEffectFileManager() {
    for (int32_t r = 0; r < kEffectFileRows; ++r) {
        if (m_rows[r] == nullptr) continue;
        // The entries go before the pointer array, since Release finds them through it.
        ReleaseRow(r);
        vqd::heap_free(m_rows[r]);
        m_rows[r] = nullptr;
    }
}

// Null covers a bad cell, a row that has never held an entry and an empty column alike, so callers
// need just one test.
EffectFileEntry* CEffectFileManager::Entry(int32_t row, int32_t column) const {
    if (!eftab::ValidCell(row, column) || m_rows[row] == nullptr) return nullptr;
    return m_rows[row][column];
}

// Writes the cell without looking at it: callers must have checked that row and column are valid
// and the cell is empty, or the old entry would be lost. The row's pointer array is made with its
// first entry and zeroed, so its other columns read as empty.
EffectFileEntry* CEffectFileManager::NewEntry(int32_t row, int32_t column, bool keep) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    if (m_rows[row] == nullptr) {
        const size_t bytes = sizeof(EffectFileEntry*) * size_t(eftab::kRows[row].columns);
        m_rows[row] = static_cast<EffectFileEntry**>(vqd::heap_alloc_tagged(bytes, "src/effect/effect_file_manager", __LINE__));
        if (m_rows[row] != nullptr) std::memset(m_rows[row], 0, bytes);
    }
    EffectFileEntry* entry = m_rows[row] != nullptr ? new (std::nothrow) EffectFileEntry() : nullptr;
    // Popped before the null check, so the category stack stays balanced on failure too.
    vqd::heap_pop_category();
    if (entry == nullptr) return nullptr;
    entry->keep = keep ? 1 : 0;
    m_rows[row][column] = entry;
    return entry;
}

void CEffectFileManager::FollowLanguage(int32_t row) {
    const int32_t language = GetLanguageIndex();
    // Language 2 selects "effect/2d_ko/" for the display row, and an index outside 0 to 3 counts
    // as 3, English. Captions know two folders only: English for 3 and the common one for the
    // others.
    const int32_t index = language >= 0 && language < 4 ? language : 3;
    if (row == kEffectFile2dRow) m_folders[row] = eftab::k2dLanguageFolders[index];
    if (row == kEffectFileCaptionRow) m_folders[row] = index == 3 ? eftab::kCaptionFolderEn : eftab::kCaptionFolder;
}

const char* CEffectFileManager::RowFolder(int32_t row) const {
    return row >= 0 && row < kEffectFileRows ? m_folders[row] : nullptr;
}

bool CEffectFileManager::BuildPath(char* out, size_t outSize, int32_t row, int32_t column, bool middle) const {
    // A row without a folder has no path, which leaves archives as its only source.
    if (!eftab::ValidCell(row, column) || m_folders[row] == nullptr) return false;
    char buffer[eftab::kNameBytes];
    const char* name = GetEffectFileName(buffer, row, column);
    if (name == nullptr) return false;
    // Row 15, column 3 gives "data/effect/event/thunder03.mep". snprintf returns the length it
    // wanted to write, so the test below refuses a path that was cut short instead of loading a
    // wrong name.
    const int written = std::snprintf(out, outSize, "%s%s%s%s", middle ? "middle_file/" : "data/", m_folders[row], name,
                                      eftab::kExtensions[eftab::kRows[row].kind]);
    return written > 0 && size_t(written) < outSize;
}

void CEffectFileManager::Request(int32_t row, int32_t column, bool keep, bool middle) {
    // Must come before BuildPath, which reads the folder set here. A cell already filled keeps its
    // file after a language change until it is released.
    if (row == kEffectFile2dRow || row == kEffectFileCaptionRow) FollowLanguage(row);
    if (Exists(row, column)) return;
    char path[vqd::kPathChars];
    if (!BuildPath(path, sizeof path, row, column, middle)) return;
    // The entry takes the cell before its loader exists. If the loader cannot be allocated the
    // cell stays taken without one, and a new request has no effect until Release.
    EffectFileEntry* entry = NewEntry(row, column, keep);
    if (entry == nullptr) return;
    const uint32_t category = vqd::eHEAP_CATEGORY_EFFECT;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    switch (eftab::kRows[row].kind) {
        case kEffectFileKindRaw:
        case kEffectFileKindTrackData: entry->loader = new (std::nothrow) CFileBase(path, category, kFileLoadAlloc, 0); break;
        case kEffectFileKindTexture:
            // The registry is chosen now, so a mission flag that changes during the load does not
            // move this texture.
            entry->loader = new (std::nothrow) CEffectFileTexture(path, category, eftab::TextureRegistry(row));
            break;
        case kEffectFileKindMep: entry->loader = new (std::nothrow) CFileMep(path, category, kFileLoadAllocFlagged); break;
        case kEffectFileKindArchive: {
            char mount[vqd::kPathChars];
            std::snprintf(mount, sizeof mount, "%s%s", middle ? "middle_file/" : "data/", m_folders[row]);
            // The mount name is the folder without its final slash: "data/effect/" becomes
            // "data/effect".
            if (const size_t n = std::strlen(mount); n > 0 && mount[n - 1] == '/') mount[n - 1] = '\0';
            vqd::bool_stack_push(1);
            entry->loader = new (std::nothrow) CEffectFileArchive(path, category, mount, column, keep);
            vqd::bool_stack_pop();
            break;
        }
        case kEffectFileKindArchiveHead: {
            char mount[vqd::kPathChars];
            std::snprintf(mount, sizeof mount, "%s%s", middle ? "middle_file/" : "data/", m_folders[row]);
            if (const size_t n = std::strlen(mount); n > 0 && mount[n - 1] == '/') mount[n - 1] = '\0';
            entry->loader = new (std::nothrow) CFileArchiveHead(path, category, mount, kFileLoadAlloc);
            break;
        }
    }
    // Each case ends in a break, not a return, so that this pop matches the push above.
    vqd::heap_pop_category();
}

void CEffectFileManager::StoreData(int32_t row, int32_t column, const void* bytes, uint32_t size, const char* name,
                                   bool keep) {
    // A filled cell keeps its contents, even if they are still loading or have failed. Null bytes
    // are accepted only with size 0.
    if (!eftab::ValidCell(row, column) || Exists(row, column) || (bytes == nullptr && size > 0)) return;
    const int32_t kind = eftab::kRows[row].kind;
    // A motion-effect file needs its whole header.
    if (kind == kEffectFileKindMep && size < Motion::kMepHeaderBytes) return;
    EffectFileEntry* entry = NewEntry(row, column, keep);
    if (entry == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    switch (kind) {
        case kEffectFileKindRaw:
            entry->state = kEffectEntryData;
            // If the copy fails, the state still says data while the pointer is null, which is how
            // HasFailed recognises it.
            entry->data = eftab::CopyBlock(bytes, size);
            entry->size = entry->data != nullptr ? size : 0;
            break;
        case kEffectFileKindTexture:
            entry->state = kEffectEntryTexture;
            entry->texture = eftab::CreateTexture(bytes, size, name, eftab::TextureRegistry(row));
            break;
        case kEffectFileKindMep: {
            // Counts bytes, not words. The header is dropped, and the rest is turned from
            // big-endian to the machine's order in place. With 10 bytes after the header, the loop
            // converts those at 0 and 4 and leaves the last two as they are.
            const uint32_t words = size - Motion::kMepHeaderBytes;
            entry->state = kEffectEntryData;
            entry->data = eftab::CopyBlock(static_cast<const uint8_t*>(bytes) + Motion::kMepHeaderBytes, words);
            if (entry->data != nullptr) {
                auto* p = static_cast<uint8_t*>(entry->data);
                for (uint32_t at = 0; at + 4 <= words; at += 4) {
                    const uint32_t v = eftab::ReadBigEndian(p + at);
                    std::memcpy(p + at, &v, sizeof v);
                }
                entry->size = words;
            }
            break;
        }
        case kEffectFileKindTrackData:
            entry->state = kEffectEntryTrackData;
            entry->trackData = new (std::nothrow) TrackDataTable();
            if (entry->trackData != nullptr) entry->trackData->Parse(bytes, size);
            break;
        default: break;  // archives leave an empty entry
    }
    vqd::heap_pop_category();
}

bool CEffectFileManager::IsLoaded(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    if (e == nullptr) return false;
    switch (e->state) {
        case kEffectEntryLoading: {
            // A loader that has finished may still have failed, so its result counts as well. A
            // texture loader must also have its texture, as the read can succeed and the creation
            // fail.
            if (e->loader == nullptr || !e->loader->IsLoaded() || e->loader->result != 1) return false;
            if (const auto* t = dynamic_cast<const CEffectFileTexture*>(e->loader)) return t->texture != -1;
            return true;
        }
        case kEffectEntryData: return e->data != nullptr;
        case kEffectEntryTexture: return e->texture != -1;
        case kEffectEntryTrackData: return e->trackData != nullptr;
    }
    return false;
}

bool CEffectFileManager::HasFailed(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    // An empty cell has not failed, it was simply never filled. Past this test the entry is known
    // not to be loaded, so a finished loader or a missing block can only mean failure.
    if (e == nullptr || IsLoaded(row, column)) return false;
    switch (e->state) {
        case kEffectEntryLoading: return e->loader == nullptr || e->loader->IsLoaded();
        case kEffectEntryTexture: return e->texture == -1;
        default: return true;
    }
}

bool CEffectFileManager::IsRowLoaded(int32_t row) const {
    if (row < 0 || row >= kEffectFileRows) return false;
    // One empty, loading or failed cell is enough to make the row count as not loaded.
    for (int32_t c = 0; c < eftab::kRows[row].columns; ++c)
        if (!IsLoaded(row, c)) return false;
    return true;
}

bool CEffectFileManager::IsKept(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    return e != nullptr && e->keep != 0;
}

// The pointer belongs to the loader or the entry and ends with Release, so callers should ask
// again rather than keep it.
const void* CEffectFileManager::GetData(int32_t row, int32_t column) const {
    if (EffectFileRowKind(row) != kEffectFileKindRaw || !IsLoaded(row, column)) return nullptr;
    const EffectFileEntry* e = Entry(row, column);
    return e->state == kEffectEntryLoading ? e->loader->buffer : e->data;
}

uint32_t CEffectFileManager::GetDataSize(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    if (EffectFileRowKind(row) != kEffectFileKindRaw || e == nullptr) return 0;
    // The size is given only for a successful load; an unfinished or failed one reads 0.
    if (e->state == kEffectEntryLoading) return e->loader != nullptr && e->loader->result == 1 ? e->loader->size : 0;
    return e->size;
}

const void* CEffectFileManager::GetMepData(int32_t row, int32_t column) const {
    if (EffectFileRowKind(row) != kEffectFileKindMep || !IsLoaded(row, column)) return nullptr;
    const EffectFileEntry* e = Entry(row, column);
    // While a loader holds the file it supplies the pointer itself; an entry stored from an
    // archive was already stripped of its header and converted by StoreData.
    if (e->state == kEffectEntryLoading) {
        const auto* mep = dynamic_cast<const CFileMep*>(e->loader);
        return mep != nullptr ? mep->GetFileDataPointer() : nullptr;
    }
    return e->data;
}

size_t CEffectFileManager::GetMepDataSize(int32_t row, int32_t column) const {
    if (GetMepData(row, column) == nullptr) return 0;
    const EffectFileEntry* e = Entry(row, column);
    // The cast needs no check, because a pointer from GetMepData in this state has already shown
    // the loader to be a CFileMep.
    if (e->state == kEffectEntryLoading) return static_cast<const CFileMep*>(e->loader)->GetDataSize();
    return e->size;
}

int32_t CEffectFileManager::GetResourceId(int32_t row, int32_t column) const {
    if (EffectFileRowKind(row) != kEffectFileKindTexture || !IsLoaded(row, column)) return -1;
    // IsLoaded may be answered by a subclass; only an entry that exists has a texture.
    const EffectFileEntry* e = Entry(row, column);
    if (e == nullptr) return -1;
    // The handle stays owned by the loader or the entry, so a caller must not release it.
    if (e->state == kEffectEntryLoading) return static_cast<const CEffectFileTexture*>(e->loader)->texture;
    return e->texture;
}

TrackDataTable* CEffectFileManager::GetTrackData(int32_t row, int32_t column) {
    if (EffectFileRowKind(row) != kEffectFileKindTrackData || !IsLoaded(row, column)) return nullptr;
    EffectFileEntry* e = Entry(row, column);
    // The first call after a load from file parses the table and swaps the loader for it; later
    // calls return the same table. If the table cannot be allocated the loader is kept, so the
    // next call tries again.
    if (e->state == kEffectEntryLoading) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        auto* table = new (std::nothrow) TrackDataTable();
        vqd::heap_pop_category();
        if (table == nullptr) return nullptr;
        table->Parse(e->loader->buffer, e->loader->size);
        // Only after Parse, which reads the loader's buffer.
        delete e->loader;
        e->loader = nullptr;
        e->trackData = table;
        e->state = kEffectEntryTrackData;
    }
    return e->trackData;
}

void CEffectFileManager::Release(int32_t row, int32_t column) {
    EffectFileEntry* e = Entry(row, column);
    if (e == nullptr) return;
    // The cell is emptied first, so a lookup made while the parts are being deleted finds nothing
    // there.
    m_rows[row][column] = nullptr;
    delete e->loader;  // cancels an unfinished load
    vqd::heap_free(e->data);
    // This is a texture made by StoreData. One made by a loader is released in that loader's
    // destructor, so the two do not overlap.
    if (e->texture != -1) vqd::gs_release_texture(e->texture);
    if (e->trackData != nullptr) {
        e->trackData->Clear();
        delete e->trackData;
    }
    delete e;
}

int32_t CEffectFileManager::ReleaseRow(int32_t row) {
    const int32_t columns = EffectFileRowColumns(row);
    // Kept entries go as well. The result is the row's column count, not how many were released,
    // and 0 for a bad row.
    for (int32_t c = 0; c < columns; ++c) Release(row, c);
    return columns;
}

int32_t CEffectFileManager::ReleaseUnkept(int32_t row) {
    const int32_t columns = EffectFileRowColumns(row);
    for (int32_t c = 0; c < columns; ++c)
        if (Exists(row, c) && !IsKept(row, c)) Release(row, c);
    return columns;
}

void CEffectFileManager::RequestRow(int32_t row) {
    const int32_t columns = EffectFileRowColumns(row);
    // Filled cells and columns without a name are skipped inside Request. The entries are not
    // marked as kept, so ReleaseUnkept removes them.
    for (int32_t c = 0; c < columns; ++c) Request(row, c, false, false);
}

void CEffectFileManager::ReleaseLoadedArchives() {
    for (int32_t c = 0; c < kEffectFileArchiveColumns; ++c) {
        const EffectFileEntry* e = Entry(kEffectFileArchiveRow, c);
        // Archives still loading are left to finish. The keep flag does not matter here, and cells
        // filled from an archive survive because StoreData gave them contents of their own.
        if (e != nullptr && e->loader != nullptr && e->loader->IsLoaded()) Release(kEffectFileArchiveRow, c);
    }
}

bool CEffectFileManager::HasDataBlock(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    // True only for a block stored from an archive; a raw file still held by its loader answers
    // false.
    return e != nullptr && e->data != nullptr;
}

bool CEffectFileManager::HasLoader(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    return e != nullptr && e->loader != nullptr;
}

bool CEffectFileManager::HasTexture(int32_t row, int32_t column) const {
    const EffectFileEntry* e = Entry(row, column);
    // Counts the entry's own texture only, not one held by a loader; GetResourceId covers both.
    return e != nullptr && e->texture != -1;
}

void CreateEffectFileManager() {
    // A second call changes nothing, and neither the flag nor the first request is reached if the
    // allocation fails.
    if (EffectFileManagerSlot() != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectFileManagerSlot() = new (std::nothrow) CEffectFileManager();
    vqd::heap_pop_category();
    if (EffectFileManagerSlot() == nullptr) return;
    eftab::g_madeHere = true;
    // Requested as kept, and the members stored from this archive inherit the mark through its
    // loader.
    EffectFileManagerSlot()->Request(kEffectFileArchiveRow, kEffectFileAlwaysColumn, true, false);
}

void DestroyEffectFileManager() {
    if (!eftab::g_madeHere) return;
    delete EffectFileManagerSlot();
    // Cleared so that a later CreateEffectFileManager can build a new manager.
    EffectFileManagerSlot() = nullptr;
    eftab::g_madeHere = false;
}
