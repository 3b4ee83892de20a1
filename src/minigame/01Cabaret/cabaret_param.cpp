/*
 * Builds the data of one club visit from three sources: built-in tables, ids worked out by
 * formula, and two parameter files. The constructor picks the club from the current stage, fills
 * the defaults and starts both loads, and the owner then polls IsLoaded until it returns true. The
 * first poll that finds neither load pending parses what arrived and frees the loaders. The
 * parsers turn names into indices and item ids at once, so nothing keeps a pointer into a file
 * image. The entity getters combine these tables with the current club and hostess, and answer 0
 * when there is no such entity.
 */
#include "src/minigame/01Cabaret/cabaret_param.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/text_encoding.h"
#include "src/file/file_manager.h"
#include "src/item_inventory.h"
#include "src/stage/stage_action.h"

namespace {

// A bounds-checked reader over a loaded image: every read fails once the image has ended.
struct CabaretCursor {
    // The image is borrowed, not owned, and has to stay loaded while the cursor or a name taken
    // from it is in use.
    const uint8_t* data;
    uint32_t size;
    uint32_t at = 0;
    // Stays false after the first failed read, so a chain of reads can be tested once at its end.
    bool ok = true;

    bool U8(uint8_t& v) {
        if (!ok || at >= size) return ok = false;
        v = data[at++];
        return true;
    }
    bool U16BE(uint16_t& v) {
        // The position is compared before the subtraction because both are unsigned: size - at
        // would wrap to a huge number if at were past the end.
        if (!ok || at > size || size - at < 2) return ok = false;
        // High byte first: the bytes 0x01 0x90 give 400.
        v = uint16_t((data[at] << 8) | data[at + 1]);
        at += 2;
        return true;
    }
    bool U32BE(uint32_t& v) {
        if (!ok || at > size || size - at < 4) return ok = false;
        v = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        return true;
    }
    // A NUL-terminated name that ends inside the image.
    bool Name(const char*& out) {
        if (!ok || at >= size) return ok = false;
        // The search is limited to the bytes left, so a name whose terminator is absent fails
        // instead of running past the image.
        const void* nul = std::memchr(data + at, 0, size - at);
        if (nul == nullptr) return ok = false;
        out = reinterpret_cast<const char*>(data + at);
        // Steps over the terminator as well, so the next read starts on the following field.
        at = uint32_t(static_cast<const uint8_t*>(nul) - data) + 1;
        return true;
    }
};

// Slots without a name are skipped, so they match no text. Names are compared byte for byte in the
// file's own encoding, and a text that matches none yields hostess 0.
int32_t HostessByName(const char* name) {
    for (int32_t h = 0; h < kCabaretHostesses; ++h)
        if (CabaretHostessNames[h][0] != '\0' && std::strcmp(CabaretHostessNames[h], name) == 0) return h;
    return 0;
}

// Each list limits a name search to one sort of item. The order matters only if two listed items
// share a display name: the earlier one then wins.
constexpr uint16_t kDrinkIds[] = {385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395};
constexpr uint16_t kFoodIds[] = {401, 402, 403, 404, 405, 406};
// The eleven drinks followed by the six foods. The menu section of the common file is looked up
// here while the hostesses' drinks and foods use the two lists above, so a new drink or food has
// to be entered in both places.
constexpr uint16_t kMenuIds[] = {385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 401, 402, 403, 404, 405, 406};
constexpr uint16_t kAccessoryIds[] = {73,  75,  83,  85,  93,  832, 834, 836, 838, 840, 856, 883, 885, 888, 889, 891,
                                      908, 913, 915, 914, 853, 918, 70,  921, 922, 923, 924, 927, 925, 862, 214};
// Also holds every dress and accessory item that SetDefaultDressTables maps to a look, so those
// can be found by name as presents.
constexpr uint16_t kPresentIds[] = {
    2,   3,   4,   5,   6,   7,   8,   13,  19,  33,  64,  71,  72,  73,  74,  75,  76,  78,  79,  82,  83,
    84,  85,  86,  88,  92,  93,  94,  446, 478, 480, 927, 885, 891, 892, 893, 300, 301, 302, 303, 304, 305,
    306, 307, 308, 309, 310, 311, 312, 523, 524, 525, 526, 527, 528, 529, 530, 531, 532, 533, 551, 552, 553,
    554, 555, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550, 556, 557, 558, 559, 560, 564, 565, 566, 567,
    568, 569, 570, 571, 572, 573, 574, 575, 576, 562, 588, 563, 589, 590, 591, 592, 561, 584, 585, 586, 587};
static_assert(sizeof kPresentIds / sizeof kPresentIds[0] == 105);

// The length is deduced from the array, so the count passed on cannot disagree with the list.
template <int N>
uint16_t FindIn(const uint16_t (&ids)[N], const char* name) {
    return CabaretFindListedItemId(ids, N, name);
}

// Talk tables and topic lists of hostesses 0-9 (0xFF = none).
constexpr uint8_t kTalkTables[kCabaretHostesses][16] = {
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x14, 0x15, 0x16, 0x16, 0xFF, 0x1E, 0xFF},
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0B, 0x0C, 0xFF, 0xFF, 0x14, 0x14, 0x15, 0x16, 0xFF, 0x1E, 0xFF},
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x14, 0x16, 0xFF, 0xFF, 0xFF, 0x1E, 0xFF},
    {0x20, 0, 2, 0xFF, 0xFF, 0x0B, 0x0D, 0xFF, 0xFF, 0x16, 0x18, 0xFF, 0xFF, 0xFF, 0x1F, 0xFF},
    {0x1E, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x13, 0x16, 0xFF, 0xFF, 0xFF, 0x1D, 0xFF},
    {0x1E, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x13, 0x16, 0xFF, 0xFF, 0xFF, 0x1D, 0xFF},
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x14, 0x16, 0xFF, 0xFF, 0xFF, 0x1E, 0xFF},
    {0x1E, 0, 2, 0xFF, 0xFF, 0x09, 0x0B, 0xFF, 0xFF, 0x13, 0x15, 0xFF, 0xFF, 0xFF, 0x1D, 0xFF},
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x14, 0x17, 0xFF, 0xFF, 0xFF, 0x1E, 0xFF},
    {0x1F, 0, 2, 0xFF, 0xFF, 0x0A, 0x0C, 0xFF, 0xFF, 0x14, 0x16, 0xFF, 0xFF, 0xFF, 0x1E, 0xFF},
};
constexpr uint8_t kTopicLists[kCabaretHostesses][8] = {
    {0x03, 0x04, 0x0D, 0x0E, 0x18, 0xFF, 0xFF, 0xFF}, {0x03, 0x04, 0x0D, 0x0E, 0x17, 0x18, 0xFF, 0xFF},
    {0x03, 0x04, 0x0D, 0x0E, 0x17, 0x18, 0xFF, 0xFF}, {0x03, 0x04, 0x0E, 0x0F, 0x19, 0x1A, 0xFF, 0xFF},
    {0x03, 0x08, 0x09, 0x12, 0x13, 0x1B, 0x1C, 0xFF}, {0x08, 0x09, 0x11, 0x12, 0x1C, 0xFF, 0xFF, 0xFF},
    {0x03, 0x04, 0x0D, 0x0E, 0x17, 0x18, 0xFF, 0xFF}, {0x03, 0x0C, 0x0D, 0x16, 0x17, 0xFF, 0xFF, 0xFF},
    {0x03, 0x04, 0x0D, 0x0E, 0x17, 0x18, 0xFF, 0xFF}, {0x03, 0x04, 0x0D, 0x0E, 0x17, 0x18, 0xFF, 0xFF},
};

// One row per hostess. The constructor and two of the SetDefault methods each copy their own part
// of it into the hostess records.
struct HostessMoney {
    uint8_t club, type;
    uint16_t charge;
    uint32_t moneyB, moneyC;
    uint8_t extra[5];
};
// Hostesses 0-3 belong to club 0, 4-6 to club 1 and 7-9 to club 2. In each row just one of moneyB
// and moneyC is non-zero, and 300000 is why they need 32 bits.
constexpr HostessMoney kHostessMoney[kCabaretHostesses] = {
    {0, 1, 8400, 0, 3000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0, 1, 8400, 0, 1000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0, 3, 8400, 1000, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0, 0, 8400, 0, 1000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {1, 1, 8400, 0, 5000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {1, 3, 8400, 40000, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {1, 0, 8400, 0, 2000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {2, 0, 5000, 1000, 0, {0x0E, 0x04, 0x07, 0x08, 0x0A}},
    {2, 0, 5000, 20000, 0, {0x0F, 0x05, 0x09, 0x0C, 0x0D}},
    {2, 3, 5000, 300000, 0, {0x01, 0x0F, 0x06, 0x0A, 0x0D}},
};

// The entity ids the club stages place: kind in the top byte (0 characters, 1 anchors), numbers in the
// block at 0x6C0000. The numbering within the block is this system's own.
constexpr int32_t kCharacterBlock = 0x6C0000;
constexpr int32_t kAnchorBlock = 0x16C0000;

}  // namespace

// The value for no club lies outside 0-2, so HasClub turns false and the lookups that depend on
// the club return 0.
int32_t CabaretClubOfStage(int32_t stageId) {
    switch (stageId) {
    case 15: return 0;
    case 16: return 1;
    case 2: return 2;
    default: return kCabaretNoClub;
    }
}

// The item table's names are converted to Shift-JIS before comparing, because the name from the
// file is in that encoding. Only the listed ids are tried first; the fallback at the end is not
// bound to the list.
uint16_t CabaretFindListedItemId(const uint16_t* ids, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i) {
        const char* display = GetItemName(ids[i]);
        if (display == nullptr) continue;
        // Zero-filled, with one byte held back from the conversion, so strcmp finds a terminator
        // even after the longest result.
        char sjis[256] = {};
        vqd::utf8_to_sjis(sjis, int(sizeof sjis) - 1, display);
        if (std::strcmp(sjis, name) == 0) return ids[i];
    }
    return GetItemIdByName(name);
}

uint16_t CabaretFindDrinkItemId(const char* name) { return FindIn(kDrinkIds, name); }
uint16_t CabaretFindFoodItemId(const char* name) { return FindIn(kFoodIds, name); }
uint16_t CabaretFindMenuItemId(const char* name) { return FindIn(kMenuIds, name); }
uint16_t CabaretFindAccessoryItemId(const char* name) { return FindIn(kAccessoryIds, name); }
uint16_t CabaretFindPresentItemId(const char* name) { return FindIn(kPresentIds, name); }

// The image is a record count in one byte, then for each record five names, an actor count and
// four names per actor. An empty or null image is no error and leaves the settings as they were.
bool ParseCabaretSceneParam(const uint8_t* data, uint32_t size, CabaretSceneSetting (&scenes)[kCabaretSceneKinds]) {
    if (data == nullptr || size == 0) return true;
    CabaretCursor c{data, size};
    uint8_t records = 0;
    if (!c.U8(records)) return false;
    for (uint32_t r = 0; r < records; ++r) {
        const char *kind, *camera, *set, *next, *onOff;
        uint8_t actors = 0;
        if (!c.Name(kind) || !c.Name(camera) || !c.Name(set) || !c.Name(next) || !c.Name(onOff) || !c.U8(actors))
            return false;
        // Reached only once the whole record head has been read, so a head that breaks off changes
        // no setting. A second record of the same kind replaces the camera, set, next scene and
        // on/off values but adds its actors to those already there.
        CabaretSceneSetting& s = scenes[CabaretLookUpName(kCabaretSceneKindNames, kind)];
        s.cameraSetup = CabaretLookUpName(kCabaretCameraSetupNames, camera);
        s.setState = CabaretLookUpName(kCabaretSetNames, set);
        s.nextScene = CabaretLookUpName(kCabaretSceneKindNames, next);
        s.onOff = CabaretLookUpName(kCabaretOnOffNames, onOff);
        for (uint32_t a = 0; a < actors; ++a) {
            const char *role, *position, *motion, *prop;
            if (!c.Name(role) || !c.Name(position) || !c.Name(motion) || !c.Name(prop)) return false;
            // Checked after the four names have been read: an actor beyond the fourth is dropped,
            // yet its bytes must be consumed or the next record would start in the wrong place.
            if (s.actorCount < 0 || s.actorCount >= kCabaretSceneActors) continue;
            CabaretSceneActor& e = s.actors[s.actorCount++];
            e.role = CabaretLookUpName(kCabaretRoleNames, role);
            e.position = CabaretLookUpName(kCabaretPositionNames, position);
            e.motion = CabaretLookUpName(kCabaretMotionNames, motion);
            e.prop = CabaretLookUpName(kCabaretPropNames, prop);
        }
    }
    return true;
}

// The image holds nine sections in fixed order with no tags, each a 32-bit count followed by its
// entries. The section number alone decides the layout, so every field must be read even when the
// target list is full.
bool ParseCabaretCommonParam(const uint8_t* data, uint32_t size, CabaretCommonParam& common,
                             CabaretHostessParam (&hostesses)[kCabaretHostesses]) {
    if (data == nullptr || size == 0) return true;
    CabaretCursor c{data, size};
    for (int32_t section = 1; section <= 9; ++section) {
        uint32_t count = 0;
        if (!c.U32BE(count)) return false;
        // Every section reads at least one name per entry, so a count larger than the image can
        // hold ends at the first failed read and not after billions of rounds.
        for (uint32_t n = 0; n < count; ++n) {
            const char *hostess = nullptr, *item = nullptr, *second = nullptr;
            uint8_t value = 0;
            switch (section) {
            case 1:
                if (!c.Name(item) || !c.U8(value)) return false;
                common.accessories.Append({CabaretFindAccessoryItemId(item), value});
                break;
            case 2:
                if (!c.Name(hostess) || !c.Name(item) || !c.U8(value)) return false;
                hostesses[HostessByName(hostess)].accessories.Append({CabaretFindAccessoryItemId(item), value});
                break;
            case 3: {
                uint16_t first = 0, last = 0;
                if (!c.Name(item) || !c.U16BE(first) || !c.U16BE(last)) return false;
                common.menu.Append({CabaretFindMenuItemId(item), first, last});
                break;
            }
            // Drinks, foods and presents of one hostess share a layout and differ in the id list
            // searched and the list filled.
            case 4:
            case 5:
            case 9:
                if (!c.Name(hostess) || !c.Name(item) || !c.U8(value)) return false;
                if (section == 4)
                    hostesses[HostessByName(hostess)].drinks.Append({CabaretFindDrinkItemId(item), value});
                else if (section == 5)
                    hostesses[HostessByName(hostess)].foods.Append({CabaretFindFoodItemId(item), value});
                else
                    hostesses[HostessByName(hostess)].presents.Append({CabaretFindPresentItemId(item), value});
                break;
            // Pairs of presents with one value for the two together. Section 6 holds those common
            // to all hostesses, section 8 those of a single hostess.
            case 6:
                if (!c.Name(item) || !c.Name(second) || !c.U8(value)) return false;
                common.presentPairs.Append({CabaretFindPresentItemId(item), CabaretFindPresentItemId(second), value});
                break;
            case 7:
                if (!c.Name(item) || !c.U8(value)) return false;
                common.presents.Append({CabaretFindPresentItemId(item), value});
                break;
            case 8:
                if (!c.Name(hostess) || !c.Name(item) || !c.Name(second) || !c.U8(value)) return false;
                hostesses[HostessByName(hostess)].presentPairs.Append(
                    {CabaretFindPresentItemId(item), CabaretFindPresentItemId(second), value});
                break;
            default: break;
            }
        }
    }
    return true;
}

// The built-in values are in place before any file data can arrive, since parsing happens later in
// IsLoaded. The object is therefore usable, without scene settings or item lists, even if both
// loads fail.
CCabaretParam::CCabaretParam() {
    club = CabaretClubOfStage(GetCurrentStageId());
    SetDefaultCastIds();
    SetDefaultHostessTalkTables();
    SetDefaultDressTables();
    SetDefaultHostessCharges();
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        hostesses[h].club = kHostessMoney[h].club;
        hostesses[h].type = kHostessMoney[h].type;
    }
    // The category applies to what is allocated until the matching pop, so both loaders have to be
    // created between the two calls.
    vqd::heap_push_category(2, 0);
    sceneFile = new CFileBase(kCabaretSceneParamPath, 2, kFileLoadAlloc, 0);
    commonFile = new CFileBase(kCabaretCommonParamPath, 2, kFileLoadAlloc, 0);
    vqd::heap_pop_category();
}

// Deletes the loaders only if the visit ends before they were read; after that both pointers are
// null and the deletes do nothing.
CCabaretParam::~CCabaretParam() {
    delete sceneFile;
    delete commonFile;
}

void CCabaretParam::SetDefaultCastIds() {
    // Three groups of ten hostesses, addressed as 10 * group + hostess. Slot 17 is group 1,
    // hostess 7.
    for (int32_t s = 0; s < 30; ++s) castA[s] = kCharacterBlock + 0x10 + s;
    // Two groups of ten anchors. In the second group only hostesses 7-9 have one; the others keep
    // 0.
    for (int32_t s = 0; s < 20; ++s) castB[s] = s >= 10 && s < 17 ? 0 : kAnchorBlock + 0x40 + s;
    for (int32_t c = 0; c < kCabaretClubs; ++c) {
        // Role 1 stays 0 because that actor depends on the current hostess and is taken from
        // castA. Role 3 holds a default until SelectHelpHostess replaces it.
        for (int32_t r = 0; r < kCabaretRoles; ++r) clubRoles[c][r] = r == 1 ? 0 : kCharacterBlock + 0x60 + 4 * c + r;
        // The factor 19 is the number of positions per club. The last anchor, club 2 position 18,
        // gets offset 0x80 + 56 = 0xB8, which stays below the camera ids at 0x100; more clubs or
        // positions would use up that gap.
        for (int32_t p = 0; p < kCabaretPositions; ++p) positionAnchors[c][p] = kAnchorBlock + 0x80 + 19 * c + p;
        for (int32_t k = 0; k < 8; ++k) {
            clubCameraEye[c][k] = kAnchorBlock + 0x100 + 8 * c + k;
            clubCameraTarget[c][k] = kAnchorBlock + 0x120 + 8 * c + k;
        }
    }
    for (int32_t h = 0; h < kCabaretHostesses; ++h)
        for (int32_t k = 0; k < 20; ++k) {
            // Ten hostesses with twenty cameras each fill offsets 0x140 to 0x207, just short of
            // the targets that begin at 0x210.
            hostessCameraEye[h][k] = kAnchorBlock + 0x140 + 20 * h + k;
            hostessCameraTarget[h][k] = kAnchorBlock + 0x210 + 20 * h + k;
        }
}

void CCabaretParam::SetDefaultHostessTalkTables() {
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        // The sizes 16 and 8 are the full widths of the rows and of the fields, so the 0xFF
        // fillers are copied too.
        std::memcpy(hostesses[h].talkTable, kTalkTables[h], 16);
        std::memcpy(hostesses[h].topics, kTopicLists[h], 8);
        hostesses[h].flags = 0;
    }
}

void CCabaretParam::SetDefaultDressTables() {
    struct Dress {
        uint16_t item;
        uint8_t costume, colour;
    };
    // The colour has to be listed because it does not follow from the item id: 558 is colour 3 and
    // 559 is colour 2.
    static constexpr Dress kDresses[32] = {
        {551, 3, 0},  {552, 3, 1},  {553, 3, 2},  {554, 3, 3},  {555, 3, 4},  {541, 11, 0}, {542, 11, 1},
        {543, 11, 2}, {544, 11, 3}, {545, 11, 4}, {546, 12, 0}, {547, 12, 1}, {548, 12, 2}, {549, 12, 3},
        {550, 12, 4}, {556, 18, 0}, {557, 18, 1}, {558, 18, 3}, {559, 18, 2}, {560, 18, 4}, {561, 20, 4},
        {584, 20, 0}, {585, 20, 2}, {586, 20, 3}, {587, 20, 1}, {562, 21, 0}, {588, 21, 1}, {563, 22, 3},
        {589, 22, 4}, {590, 22, 2}, {591, 22, 1}, {592, 22, 0}};
    for (int32_t i = 0; i < 32; ++i) common.dresses[i] = {kDresses[i].item, kDresses[i].costume, kDresses[i].colour};
    static constexpr uint16_t kAccessoryItems[13] = {564, 565, 566, 567, 568, 569, 570, 571, 572, 573, 574, 575, 576};
    static constexpr uint8_t kAccessoryBits[13] = {30, 55, 53, 54, 41, 42, 43, 57, 58, 59, 63, 18, 19};
    // The one is widened to 64 bits before the shift since the bits go up to 63; item 564 gets bit
    // 30, mask 0x40000000. Entries 13-31 stay at item 0 with an empty mask.
    for (int32_t i = 0; i < 32; ++i)
        common.accessoryMasks[i] = i < 13 ? CabaretAccessoryMask{kAccessoryItems[i], uint64_t(1) << kAccessoryBits[i]}
                                          : CabaretAccessoryMask{};
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        // Only five of the eight bytes come from the table, so the rest are set to 0xFF first.
        // Hostess 7 ends up with 0E 04 07 08 0A FF FF FF.
        std::memset(hostesses[h].extra, 0xFF, 8);
        std::memcpy(hostesses[h].extra, kHostessMoney[h].extra, 5);
    }
}

void CCabaretParam::SetDefaultHostessCharges() {
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        hostesses[h].charge = kHostessMoney[h].charge;
        hostesses[h].moneyB = kHostessMoney[h].moneyB;
        hostesses[h].moneyC = kHostessMoney[h].moneyC;
    }
}

namespace {

// A loader still waiting for its data: one that never got a request (no file manager took it) will never
// complete, and reads as a failed load instead of holding the visit for ever.
bool StillLoading(const CFileBase* file) {
    return file != nullptr && !file->IsLoaded() && file->requestIndex != kFileRequestNone;
}

}  // namespace

// Waits until neither file is pending, then reads both in the same call and latches. A load that
// failed also ends the wait, and its data simply keeps the defaults.
bool CCabaretParam::IsLoaded() {
    if (loaded != 0) return true;
    if (StillLoading(sceneFile) || StillLoading(commonFile)) return false;
    ReadSceneParam();
    ReadCommonParam();
    loaded = 1;
    return true;
}

void CCabaretParam::ReadSceneParam() {
    if (sceneFile == nullptr) return;
    // The parser's result is not used: of an image that breaks off, the part read so far stays in
    // force.
    if (sceneFile->result == 1 && sceneFile->buffer != nullptr)
        ParseCabaretSceneParam(static_cast<const uint8_t*>(sceneFile->buffer), sceneFile->size, scenes);
    delete sceneFile;
    // Cleared so that a second call, or the destructor, does not delete the loader again.
    sceneFile = nullptr;
}

void CCabaretParam::ReadCommonParam() {
    if (commonFile == nullptr) return;
    if (commonFile->result == 1 && commonFile->buffer != nullptr)
        ParseCabaretCommonParam(static_cast<const uint8_t*>(commonFile->buffer), commonFile->size, common, hostesses);
    delete commonFile;
    commonFile = nullptr;
}

// The hostess is looked up at each call, so a change of currentHostess or of her castA slot shows
// at once. With no hostess chosen, no club or an unknown role the result is 0.
int32_t CCabaretParam::GetActorEntityId(int32_t role) const {
    if (role == 1) return currentHostess >= 0 && currentHostess < kCabaretHostesses ? castA[currentHostess] : 0;
    if ((role == 0 || role == 2 || role == 3) && HasClub()) return clubRoles[club][role];
    return 0;
}

// Setups 0-7 belong to the club and 8-27 to the current hostess. With hostess 2, setup 12 reads
// her entry 4, by default 0x16C0000 + 0x140 + 44 = 0x16C016C.
int32_t CCabaretParam::GetCameraEyeEntityId(int32_t setup) const {
    if (setup >= 0 && setup < 8) return HasClub() ? clubCameraEye[club][setup] : 0;
    if (setup >= 8 && setup < kCabaretCameraSetups && currentHostess >= 0 && currentHostess < kCabaretHostesses)
        return hostessCameraEye[currentHostess][setup - 8];
    return 0;
}

// Splits the setups exactly as the eye lookup does; the two must stay alike, or a camera would
// look from one setup towards another's target.
int32_t CCabaretParam::GetCameraTargetEntityId(int32_t setup) const {
    if (setup >= 0 && setup < 8) return HasClub() ? clubCameraTarget[club][setup] : 0;
    if (setup >= 8 && setup < kCabaretCameraSetups && currentHostess >= 0 && currentHostess < kCabaretHostesses)
        return hostessCameraTarget[currentHostess][setup - 8];
    return 0;
}

int32_t CCabaretParam::GetPositionAnchorEntityId(int32_t position) const {
    return HasClub() && position >= 0 && position < kCabaretPositions ? positionAnchors[club][position] : 0;
}

// Slots 20-29 exist in castA only. A slot out of range changes nothing but is still returned.
int32_t CCabaretParam::SetCastEntityIds(int32_t slot, int32_t a, int32_t b) {
    if (slot >= 0 && slot < 30) castA[slot] = a;
    if (slot >= 0 && slot < 20) castB[slot] = b;
    return slot;
}

void CCabaretParam::SelectHelpHostess(int32_t hostess) {
    if (hostess < 0 || hostess >= kCabaretHostesses) return;
    helpHostess = hostess;
    // This is a copy: if SetCastEntityIds later changes the hostess's slot, role 3 keeps the old
    // id until she is selected again. Without a club only helpHostess is recorded.
    if (HasClub()) clubRoles[club][3] = castA[hostess];
}
