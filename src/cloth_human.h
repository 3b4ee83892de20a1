// CClothHuman: the cloth set of one human draw (up to ten bone and mesh cloth objects), with the factory
// that turns set-up records into cloth objects and the per-model set-up lists.
#pragma once

#include <cstdint>

#include "src/cloth_obj.h"

class CClothObjChara;

// What the cloth set reads of the human it belongs to.
class ClothOwner {
public:
    virtual ~ClothOwner() = default;
    virtual void GetWorldMatrix(float out[4][4]) const = 0;
    // The ground point under the human; false when it has none.
    virtual bool GetGroundPoint(float /*out*/[4]) const { return false; }
    virtual int32_t GetCurrentMotion() const { return -1; }
};

// The record every character cloth is built from.
struct ClothObjSetup {
    ClothSimParam param;
    uint8_t rootKey[32] = {};
    const uint8_t (*boneKeys)[32] = nullptr;  // boneCount keys
    uint8_t boneCount = 0;
    uint8_t outputCount = 0;
};

constexpr uint32_t kClothSetCapacity = 10;
constexpr uint32_t kClothSetupListCapacity = 10;

struct ClothSetupList {
    uint8_t nameKey[32] = {};
    ClothObjSetup records[kClothSetupListCapacity];
    uint16_t count = 0;
};

// Set states: 0 dropped (a crowd member whose draw reloads; the next level of detail makes it active
// again), 2 active, 3 active and shown by a pose finished for drawing (never dropped).
constexpr uint8_t kClothSetActive = 2;
constexpr uint8_t kClothSetShown = 3;

class CClothHuman {
public:
    CClothHuman();
    virtual ~CClothHuman();
    CClothHuman(const CClothHuman&) = delete;
    CClothHuman& operator=(const CClothHuman&) = delete;

    // The n-th object (from 0, in list order) of the kind; null when there is none.
    CClothObjChara* GetCloth(int32_t kind, int32_t n);
    // Appends an object (false when the set is full; the caller still owns it then).
    bool Add(CClothObjChara* object);
    // Inserts at the front (false when full).
    bool InsertFront(CClothObjChara* object);
    // Builds the set-up list of the model name and creates its objects, bound to the skeleton and writing
    // into it.
    void SetupBoneCloth(ClothModel* skeleton, const char* modelName);
    // Cloth of a numbered costume part: the part's bone cloth (or, with addOnly, the part model added as a
    // target of the existing objects); a protagonist's base part model links the set's first cloth instead.
    void SetupPartModel(ClothModel* partModel, const char* partModelName, const char* partName, const char* modelName,
                        int32_t addOnly);
    void ResetAll();
    void PrepareAll();
    void SetLevelOfDetail(int32_t level);
    // Every object takes the length scale and the model; the set becomes enabled.
    void AttachDraw(ClothModel* model, float lengthScale);
    // The objects whose draw mask shares a bit with the mask get the draw mode and go to the callback.
    void DrawCloth(uint32_t mask, void (*callback)(CClothObjChara* object, void* context), void* context,
                   int32_t globalClothOption);
    void Calc();
    int32_t IsSynchronous() const;
    bool IsActive() const { return m_state == kClothSetActive || m_state == kClothSetShown; }
    void SetOwner(const ClothOwner* owner) { m_owner = owner; }
    uint32_t Count() const { return m_count; }
    CClothObjChara* At(uint32_t i) const { return i < m_count ? m_objects[i] : nullptr; }
    // Waits for the background cloth part before the set's objects change.
    void JoinClothTask() const;

    CClothObjChara* m_objects[kClothSetCapacity] = {};
    uint32_t m_count = 0;
    uint8_t m_enabled = 0;
    uint8_t m_state = kClothSetActive;
    uint8_t m_frameCounter = 10;
    uint8_t m_warmup = 1;
    int32_t m_lod = 1;
    const ClothOwner* m_owner = nullptr;
    float m_world[4][4];
    float m_worldInv[4][4];
    uint32_t m_reset = 0;
    // Counts the frames' preparation batches of the people; the set notes in which one it last ran (and
    // wrote its bones), kNeverRan before it first runs. The count moves on only once the cloth task of the
    // frame before is joined.
    inline static uint32_t s_preparationFrame = 0;
    static constexpr uint32_t kNeverRan = 0xFFFFFFFFu;
    uint32_t m_ranInFrame = kNeverRan;
    ClothModel* m_draw = nullptr;
    uint8_t m_registered = 0;
};

// The factory: the object for the record's class kind (null for kinds without a class), with the colliders
// and per-model adjustments the model name selects, owned by the set.
CClothObjChara* CreateClothObject(CClothHuman* set, const ClothObjSetup& record, const char* modelName,
                                  const char* partName);
// The set-up list of a model (and part) name; an unknown name gives an empty list.
void BuildSetupList(ClothSetupList* list, const char* modelName, const char* partName);
