/*
 * Turns stage ids, times of day and file paths into the names under which stage data is found.
 * Stage names come from a table indexed by id, with a short list of exceptions for scenario names,
 * while the path helpers cut up an existing path and rebuild it around a time word. The builders
 * share one contract: the output is emptied first, and a result that does not fit returns false
 * with an empty string, never a truncated name. No state is kept between calls.
 */
#include "src/stage/stage_names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/base/path.h"
#include "src/file/file_base.h"

namespace stage {

namespace {
namespace stage_names_tables {

// The position in this list is the stage id, so an entry inserted or removed in the middle renames
// every later stage. Ids 19 and 20, 22 to 24, 65 and 66, and 129 and 130 repeat a folder on
// purpose.
const char* const kFolders[kStageCount] = {
    "ST_HAZURO", "ST_AKARENGA", "ST_LOMAR_CABA", "ST_SUMMIT", "ST_APART", "ST_MERIDO", "ST_GOLVEN", "ST_BAR",
    "ST_BATTING", "ST_BILLIARDS", "ST_BOAT_CHASE", "ST_BOWL", "ST_BRAND", "ST_BUKI", "ST_BURGER", "ST_CABA01",
    "ST_CABA02", "ST_CASINO", "ST_CASINO_KAWARA", "ST_CLUBORVO", "ST_CLUBORVO", "ST_CONV_M", "ST_CONV",
    "ST_CONV", "ST_CONV", "ST_CUSBUKI", "ST_DATA_ROOM13", "ST_DOJO", "ST_DOJO_IKUSEI", "ST_RASKEL",
    "ST_TORVIK", "ST_PALDEN", "ST_FINANCE", "ST_FINANCE_B", "ST_FISHING", "ST_GESUI01", "ST_GESUI02",
    "ST_GOLF", "ST_CORVEN", "ST_HEALTH", "ST_HILLS_01", "ST_HILLS_02", "ST_HILLS_ROOF", "ST_ICE",
    "ST_JIMU01", "ST_JIMU02", "ST_JIMU03", "ST_JIMU04", "ST_JIMU05", "ST_HAZURO2005", "ST_HAZUROSYO_01",
    "ST_HAZUROSYO_02", "ST_HAZUROSYO_03", "ST_VELDRA_HOTEL", "ST_VELDRA_SUITE", "ST_KANE_JIMU",
    "ST_KARAOKE", "ST_KAWARA_GND", "ST_KAWARA_UN", "ST_KOKYO", "ST_BRELLIN", "ST_DASKOR", "ST_LAST_ROOF",
    "ST_MAHJONG", "ST_MASSAGE", "ST_FELDO", "ST_FELDO", "ST_MONITOR", "ST_MTOWER", "ST_MTOWER_ROOF",
    "ST_GARVETH1985", "ST_GARVETH2010", "ST_OKAMA", "ST_ZEV_POLICE", "ST_ZEV_PRISON01", "ST_ZEV_PRISON02",
    "ST_ZEV_PRISON03", "ST_ZEV_PRISON04", "ST_PACHINKO", "ST_PARKING", "ST_PRISON", "ST_LUMBA", "ST_RAMEN",
    "ST_NESSA_ROOF", "ST_ROOF01", "ST_ROOF01_AUTH", "ST_ROOF02", "ST_DOLVAR", "ST_SHICHIYA", "ST_SHOGIYA",
    "ST_SNACK", "ST_SOUKO", "ST_SPA", "ST_BELLMOR", "ST_STRIP", "ST_SUSHI", "ST_SYOTENGAI", "ST_KERVAL",
    "ST_KERVAL_JM", "ST_MURDA", "ST_TOGYU", "ST_HALVEN", "ST_TOUGI", "ST_TOUGI_UKE", "ST_URANAI", "ST_VIDEO",
    "ST_PRESKO", "ST_YAKINIKU", "ST_ORNAT", "MG_QUELBO", "MG_BACCARAT", "MG_BATTING", "MG_BILLIARD_BAR",
    "MG_BJ", "MG_BOWL", "MG_CHINCHIRO", "MG_CHOHAN", "MG_DARTS_01", "MG_DARTS_02", "MG_GOLF", "MG_HANAFUDA",
    "MG_KARAOKE", "MG_MAHJONG", "MG_MASSAGE", "MG_OICHOKABU", "MG_POKER", "MG_ROULETTE", "MG_SHOGI",
    "MG_SPA", "MG_GRAPPO", "MG_GRAPPO", "ST_LAST_VIP", "TE_0001", "TE_0002", "TE_0003", "TE_0004",
    "TE_0005", "TE_0006", "TE_0007", "TE_0008", "TE_0009", "TE_0010", "TE_0011", "TE_0012", "TE_0013",
    "TE_0014", "TE_0015", "TE_0016", "TE_0017", "TE_0018", "TE_0019", "TE_0020",
};

// Ids whose folder is shared get their own scenario suffix.
const char* ScenarioOverride(int32_t id) {
    // Id 21 has a folder to itself but is listed because its scenario name still ends in a number.
    // Ids 22 to 24 use CONV_P where the folder says ST_CONV, so these names cannot be derived from
    // the folder table. Null means the plain "STID_" prefix applies.
    switch (id) {
        case 19: return "STID_ST_CLUBORVO_01";
        case 20: return "STID_ST_CLUBORVO_02";
        case 21: return "STID_ST_CONV_M_01";
        case 22: return "STID_ST_CONV_P_01";
        case 23: return "STID_ST_CONV_P_02";
        case 24: return "STID_ST_CONV_P_03";
        case 65: return "STID_ST_FELDO_1";
        case 66: return "STID_ST_FELDO_2";
        case 129: return "STID_MG_GRAPPO_01";
        case 130: return "STID_MG_GRAPPO_02";
        default: return nullptr;
    }
}

// The search follows this order, not the order in the path: "/day/all/" yields "all".
const char* const kPathTimeWords[5] = {"all", "day", "eve", "ngt", "spe"};

// Appends the whole text with its terminator or leaves the buffer untouched. len excludes the
// terminator: with size 8 and len 4, three more characters fit (4 + 3 + 1 = 8) and four do not.
bool AppendText(char* out, size_t size, size_t& len, const char* text) {
    const size_t n = std::strlen(text);
    if (len + n + 1 > size) return false;
    std::memcpy(out + len, text, n + 1);
    len += n;
    return true;
}

}  // namespace stage_names_tables
}  // namespace

const char* StageFolderName(int32_t stageId) {
    if (stageId < 0 || stageId >= kStageCount) return nullptr;
    return stage_names_tables::kFolders[stageId];
}

bool StageScenarioName(int32_t stageId, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    const char* folder = StageFolderName(stageId);
    if (folder == nullptr) return false;
    const char* special = stage_names_tables::ScenarioOverride(stageId);
    const int n = special != nullptr ? std::snprintf(out, size, "%s", special)
                                     : std::snprintf(out, size, "STID_%s", folder);
    // snprintf returns the length it wanted, so n equal to size already means a lost character.
    // "STID_ST_BAR" has 11 characters and needs 12 bytes.
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

const char* TimeWordOfTime(int32_t timeOfDay) {
    switch (timeOfDay) {
        case 0: return "ngt";
        case 2: return "eve";
        case 3: return "spe";
        default: return "day";
    }
}

const char* FindTimeWordInPath(const char* path) {
    if (path == nullptr) return nullptr;
    for (const char* word : stage_names_tables::kPathTimeWords) {
        char probe[8];
        // The slashes keep "day" from matching inside a longer folder or file name. The match is
        // case-sensitive and needs a slash before the word, so a path that starts with "day/" is
        // not recognised.
        std::snprintf(probe, sizeof probe, "/%s/", word);
        if (std::strstr(path, probe) != nullptr) return word;
    }
    return nullptr;
}

// With suffix "_x", "data/all/foo.bin" becomes "all/foo_x", while "data/day/foo.bin" becomes just
// "foo_x", because only "all" adds its folder. A null suffix counts as empty.
bool BuildTimeFolderFileName(char* out, size_t size, const CFileBase* file, const char* suffix) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (file == nullptr) return false;
    const char* loadedPath = file->LoadPath();
    const char* word = FindTimeWordInPath(loadedPath);
    if (word == nullptr) return false;
    char name[vqd::kPathChars];
    vqd::path_get_part(name, sizeof name, loadedPath, vqd::kPathFileName);
    vqd::path_get_part(name, sizeof name, name, vqd::kPathNoExtension);
    size_t len = 0;
    bool ok = true;
    if (std::strcmp(word, "all") == 0) ok = stage_names_tables::AppendText(out, size, len, "all/");
    ok = ok && stage_names_tables::AppendText(out, size, len, name);
    ok = ok && stage_names_tables::AppendText(out, size, len, suffix != nullptr ? suffix : "");
    // An earlier append may have succeeded, leaving for instance "all/" behind, so the partial
    // text is wiped.
    if (!ok) out[0] = '\0';
    return ok;
}

int32_t AreaIdFromDir(const char* areaDir) {
    if (areaDir == nullptr) return -3;
    if (std::strncmp(areaDir, "PREP", 4) == 0) return -2;
    // Must be tested before the plain "AR" below, which would also match "ARCMN" and, finding no
    // digits, return area 0.
    if (std::strncmp(areaDir, "ARCMN", 5) == 0) return -1;
    if (std::strncmp(areaDir, "AR", 2) == 0) {
        int32_t value = 0;
        for (const char* p = areaDir + 2; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            // Checking after each digit also keeps the arithmetic in range: value is at most
            // 16777215 before the next multiplication, far from int32 overflow.
            if (value > 0xFFFFFF) return -3;  // no real area number is that long
        }
        return value;
    }
    return -3;
}

bool BuildAreaPackPath(char* out, size_t size, const char* profilePath, const char* timeWord) {
    if (out == nullptr || size == 0) return false;
    // The output is cleared before the profile path is read, so the two must not be the same
    // buffer.
    out[0] = '\0';
    if (profilePath == nullptr || timeWord == nullptr) return false;
    char lower[vqd::kPathChars];
    const size_t n = std::strlen(profilePath);
    if (n >= sizeof lower) return false;
    // Runs to i == n so the terminator is copied too. The cast is needed because tolower is
    // undefined for negative char values.
    for (size_t i = 0; i <= n; ++i) lower[i] = char(std::tolower(static_cast<unsigned char>(profilePath[i])));
    char replaced[vqd::kPathChars];
    static constexpr const char kFrom[] = "data/stage/profile/";
    static constexpr const char kTo[] = "data/stage/";
    if (const char* at = std::strstr(lower, kFrom)) {
        const size_t head = size_t(at - lower);
        // The replacement is 8 characters shorter than what it replaces, so the result fits
        // whenever lower did. "DATA/stage/profile/st_bar/ar01.bin" with "day" ends as
        // "data/stage/st_bar/ar01_day.par".
        std::snprintf(replaced, sizeof replaced, "%.*s%s%s", int(head), lower, kTo, at + sizeof kFrom - 1);
    } else {
        std::memcpy(replaced, lower, n + 1);
    }
    vqd::path_get_part(replaced, sizeof replaced, replaced, vqd::kPathNoExtension);
    const int w = std::snprintf(out, size, "%s_%s.par", replaced, timeWord);
    if (w < 0 || size_t(w) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool BuildAreaMountName(char* out, size_t size, const char* packPath, const char* timeWord) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (packPath == nullptr || timeWord == nullptr) return false;
    char dir[vqd::kPathChars];
    vqd::path_get_part(dir, sizeof dir, packPath, vqd::kPathDirectory);
    // No separator is added because dir keeps its trailing slash: "data/stage/st_bar/ar01_day.par"
    // with "day" gives "data/stage/st_bar/day".
    const int w = std::snprintf(out, size, "%s%s", dir, timeWord);
    if (w < 0 || size_t(w) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace stage
