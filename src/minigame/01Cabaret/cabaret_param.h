// The parameters of one club visit: which club the player is in, the entity ids of the people and anchors
// the club stage places, the 54 scene settings of "scene_param.bin", the item lists of "common_param.bin"
// and the built-in records of the ten hostesses.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr int32_t kCabaretClubs = 3;
constexpr int32_t kCabaretNoClub = 4;
constexpr int32_t kCabaretHostesses = 10;
constexpr int32_t kCabaretNoHostess = 11;
constexpr int32_t kCabaretRoles = 4;
constexpr int32_t kCabaretPositions = 19;
constexpr int32_t kCabaretMotions = 156;
constexpr int32_t kCabaretProps = 9;
constexpr int32_t kCabaretCameraSetups = 28;
constexpr int32_t kCabaretSets = 4;
constexpr int32_t kCabaretSceneKinds = 54;
constexpr int32_t kCabaretSceneActors = 4;

// The values that name nothing: one past the end of each list (the scene kind "NONE" is itself listed).
constexpr int32_t kCabaretRoleNone = 5;
constexpr int32_t kCabaretPositionNone = 20;
constexpr int32_t kCabaretMotionNone = 157;
constexpr int32_t kCabaretPropNone = 10;
constexpr int32_t kCabaretCameraNone = 29;
constexpr int32_t kCabaretSetNone = 5;
constexpr int32_t kCabaretSceneNone = 53;

constexpr const char* kCabaretSceneParamPath = "data/minigame/cabaret/scene_param.bin";
constexpr const char* kCabaretCommonParamPath = "data/minigame/cabaret/common_param.bin";

// The scene kinds the visit's rules name.
enum CabaretSceneKind : int32_t {
    kSceneSelectHostess = 0, kSceneGreeting = 1, kSceneSitGreeting = 2, kSceneFashionCheck = 3, kScenePresent = 4,
    kScenePresentReaction = 5, kSceneDrinkOrder = 6, kSceneDrinkReaction = 7, kSceneFoodOrder = 8,
    kSceneFoodReaction = 9, kSceneOrderBoy = 10, kSceneNormalTalk = 11, kSceneEndCheck = 12, kSceneEndTalk = 13,
    kScenePaymentTalk = 14, kSceneLeaveShop = 15, kSceneNull = 16, kSceneGazeIn = 17, kSceneGaze = 18,
    kSceneRumourIn = 19, kSceneRumour = 20, kSceneToastA = 21, kSceneToastB = 22, kSceneMakeSake = 23,
    kSceneDrinkPlayer = 24, kSceneDrinkHostess = 25, kSceneCard1 = 26, kSceneCard2 = 27, kSceneSmokePlayer = 28,
    kSceneSmokeHostess = 29, kSceneAccompanyBack = 30, kSceneDressChange = 31, kSceneHostessOrder = 32,
    kSceneMailFeeling = 33, kSceneImageChangeIn = 34, kSceneImageChangeOut = 35, kSceneFreeGreeting1 = 36,
    kSceneFreeTalk1_1 = 37, kSceneFreeGreeting2 = 38, kSceneFreeTalk1_2 = 39, kSceneFreeBack = 40,
    kSceneFreeTalk2_1 = 41, kSceneFreeTalk2_2 = 42, kSceneFreeGreeting3 = 43, kSceneFreeToast3 = 44,
    kSceneFreeTalk3_1 = 45, kSceneFreeTalk3_2 = 46, kSceneFreeEnd = 47, kSceneFreeHelpCard = 48,
    kSceneFreeCard = 49, kSceneFreePaymentTalk = 50, kSceneFreeLeaveShop = 51, kSceneFreeNoChoice = 52,
};

struct CabaretSceneActor {
    int32_t role = kCabaretRoleNone;
    int32_t position = kCabaretPositionNone;
    int32_t motion = kCabaretMotionNone;
    int32_t prop = kCabaretPropNone;
};

// What one scene kind puts on stage.
struct CabaretSceneSetting {
    int32_t actorCount = 0;
    CabaretSceneActor actors[kCabaretSceneActors];
    int32_t cameraSetup = kCabaretCameraNone;
    int32_t setState = kCabaretSetNone;
    int32_t nextScene = kCabaretSceneNone;
    int32_t onOff = 0;  // 1 "OFF": the next scene starts with a cut
};

// The name lists of the scene file, in index order.
struct CabaretVocabulary {
    const char* const* names;
    int32_t count;
};
extern const CabaretVocabulary kCabaretSceneKindNames;
extern const CabaretVocabulary kCabaretCameraSetupNames;
extern const CabaretVocabulary kCabaretSetNames;
extern const CabaretVocabulary kCabaretOnOffNames;
extern const CabaretVocabulary kCabaretRoleNames;
extern const CabaretVocabulary kCabaretPositionNames;
extern const CabaretVocabulary kCabaretPropNames;
extern const CabaretVocabulary kCabaretMotionNames;
// The index of the first name equal to the text byte for byte; 0 when none is.
int32_t CabaretLookUpName(const CabaretVocabulary& list, const char* text);

struct CabaretItemValue {
    uint16_t item = 0;
    uint8_t value = 0;
};
struct CabaretMenuPrice {
    uint16_t item = 0;
    uint16_t first = 0;
    uint16_t second = 0;
};
struct CabaretItemPairValue {
    uint16_t first = 0;
    uint16_t second = 0;
    uint8_t value = 0;
};
struct CabaretDressEntry {
    uint16_t item = 0;
    uint8_t costume = 0;
    uint8_t colour = 0;
};
struct CabaretAccessoryMask {
    uint16_t item = 0;
    uint64_t mask = 0;
};

// A list with fixed room; an append to a full list is dropped.
template <class T, int N>
struct CabaretList {
    uint8_t count = 0;
    T entries[N];
    static constexpr int kRoom = N;
    bool Append(const T& e) {
        if (count >= N) return false;
        entries[count++] = e;
        return true;
    }
};

struct CabaretCommonParam {
    CabaretList<CabaretItemValue, 64> accessories;
    CabaretList<CabaretMenuPrice, 20> menu;
    CabaretList<CabaretItemValue, 64> presents;
    CabaretList<CabaretItemPairValue, 24> presentPairs;
    CabaretDressEntry dresses[32];
    CabaretAccessoryMask accessoryMasks[32];
};

struct CabaretHostessParam {
    CabaretList<CabaretItemValue, 16> accessories;
    CabaretList<CabaretItemValue, 16> drinks;
    CabaretList<CabaretItemValue, 16> foods;
    CabaretList<CabaretItemValue, 64> presents;
    CabaretList<CabaretItemPairValue, 24> presentPairs;
    uint8_t talkTable[16] = {};
    uint8_t topics[8] = {};
    uint16_t flags = 0;
    uint8_t club = 0;
    uint8_t type = 0;
    uint16_t charge = 0;
    uint32_t moneyB = 0;
    uint32_t moneyC = 0;
    uint8_t extra[8] = {};
};

// The hostesses' full names in Shift-JIS, hostess order 0-9, as the common parameter file names them. They
// are content shipped with the game's data; until they are supplied every name is empty and every entry is
// filed under hostess 0.
inline char CabaretHostessNames[kCabaretHostesses][64] = {};

// Reads a scene parameter image into the 54 settings. False (settings as far as read) when the image ends
// inside a record or a name runs past its end.
bool ParseCabaretSceneParam(const uint8_t* data, uint32_t size, CabaretSceneSetting (&scenes)[kCabaretSceneKinds]);
// Reads a common parameter image into the lists. False (lists as far as read) when the image ends early.
bool ParseCabaretCommonParam(const uint8_t* data, uint32_t size, CabaretCommonParam& common,
                             CabaretHostessParam (&hostesses)[kCabaretHostesses]);

// Item id lookups by Shift-JIS display name over the fixed id lists; a miss falls back to GetItemIdByName.
uint16_t CabaretFindListedItemId(const uint16_t* ids, int32_t count, const char* name);
uint16_t CabaretFindDrinkItemId(const char* name);
uint16_t CabaretFindFoodItemId(const char* name);
uint16_t CabaretFindMenuItemId(const char* name);
uint16_t CabaretFindAccessoryItemId(const char* name);
uint16_t CabaretFindPresentItemId(const char* name);

class CCabaretParam {
public:
    CCabaretParam();
    virtual ~CCabaretParam();
    CCabaretParam(const CCabaretParam&) = delete;
    CCabaretParam& operator=(const CCabaretParam&) = delete;

    // True once both files have been read; reads them the first time both loads have completed.
    bool IsLoaded();
    void ReadSceneParam();
    void ReadCommonParam();

    int32_t GetActorEntityId(int32_t role) const;
    int32_t GetCameraEyeEntityId(int32_t setup) const;
    int32_t GetCameraTargetEntityId(int32_t setup) const;
    int32_t GetPositionAnchorEntityId(int32_t position) const;
    // Table A at the slot = a; table B at the slot = b, written only for slots below 20. Returns the slot.
    int32_t SetCastEntityIds(int32_t slot, int32_t a, int32_t b);
    // A hostess 0-9 becomes the help hostess and the current club's role 3; other values change nothing.
    void SelectHelpHostess(int32_t hostess);

    bool HasClub() const { return club >= 0 && club < kCabaretClubs; }
    const CabaretHostessParam* Hostess(int32_t h) const {
        return h >= 0 && h < kCabaretHostesses ? &hostesses[h] : nullptr;
    }
    const CabaretSceneSetting* Scene(int32_t kind) const {
        return kind >= 0 && kind < kCabaretSceneKinds ? &scenes[kind] : nullptr;
    }
    int32_t CastA(int32_t group, int32_t h) const {
        return h >= 0 && h < kCabaretHostesses && group >= 0 && group < 3 ? castA[10 * group + h] : 0;
    }
    int32_t CastB(int32_t group, int32_t h) const {
        return h >= 0 && h < kCabaretHostesses && group >= 0 && group < 2 ? castB[10 * group + h] : 0;
    }

    void SetDefaultCastIds();
    void SetDefaultHostessTalkTables();
    void SetDefaultDressTables();
    void SetDefaultHostessCharges();

    int32_t club = kCabaretNoClub;
    int32_t currentHostess = kCabaretNoHostess;
    int32_t helpHostess = kCabaretNoHostess;
    int32_t castA[30] = {};
    int32_t castB[20] = {};
    int32_t clubRoles[kCabaretClubs][kCabaretRoles] = {};
    int32_t positionAnchors[kCabaretClubs][kCabaretPositions] = {};
    int32_t clubCameraEye[kCabaretClubs][8] = {};
    int32_t clubCameraTarget[kCabaretClubs][8] = {};
    int32_t hostessCameraEye[kCabaretHostesses][20] = {};
    int32_t hostessCameraTarget[kCabaretHostesses][20] = {};
    CFileBase* sceneFile = nullptr;
    CFileBase* commonFile = nullptr;
    int32_t loaded = 0;
    CabaretSceneSetting scenes[kCabaretSceneKinds];
    CabaretCommonParam common;
    CabaretHostessParam hostesses[kCabaretHostesses];
};

// The club of a stage id: 15 club 0, 16 club 1, 2 club 2, any other none (4).
int32_t CabaretClubOfStage(int32_t stageId);
