// Entity: the base of every object that stands in the 3-D world. EntityBase holds the flags, the id
// (indexed by the registry's id tree) and the placement record; Entity adds position, heading, the
// geometry and renderer lists, the spatial-tree node, the module tree, the translator and the name.
#pragma once

#include <cstdint>

#include "src/entity/name_key_tree.h"
#include "src/otl/ilist.h"
#include "src/otl/rb_tree.h"
#include "src/otl/trackable.h"

class Entity;
class EntityModule;
class geometry;
class render;
class translator;
struct PlacementRecord;

struct alignas(16) EntityVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

constexpr uint32_t kEntityNoId = 0xFFFFFFFFu;
constexpr uint32_t kEntityFlagHidden = 0x01000000u;       // bit 24
constexpr uint32_t kEntityFlagPlaced = 0x10000000u;       // bit 28: built from a placement record
constexpr uint32_t kEntityFlagActive = 0x40000000u;       // bit 30: may enter the active list
constexpr uint32_t kEntitySpatialNone = 0xFFFFFFFFu;
constexpr uint32_t kEntityNameSize = 32;

// Where a creator leaves the placement record just before it constructs an entity from it; the
// EntityBase constructor takes it and clears it.
extern PlacementRecord* PendingPlacementRecord;

// The entity lifecycle counter: an owner raises it just before it creates or deletes an entity; the
// EntityBase constructor and the Entity destructor lower it again.
int32_t EntityLifecycleCounter();
void RaiseEntityLifecycleCounter();
// For an owner whose creation failed before any constructor ran.
void LowerEntityLifecycleCounter();

class EntityBase : public otl::trackable<Entity> {
public:
    using IdNode = otl::tree_node<uint32_t, EntityBase>;

    EntityBase();
    ~EntityBase() override;

    // Removes the id from the registry's id tree and forgets it.
    void Unregister();

    uint32_t GetId() const { return m_id; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    IdNode& GetIdNode() { return m_idNode; }

protected:
    // Stores id as the entity's id and id-tree key and enters it into the id tree unless it is none.
    void AssignId(uint32_t id);

    uint32_t m_flags;
    IdNode m_idNode;
    uint32_t m_id;
    PlacementRecord* m_placementRecord;
};

class Entity : public EntityBase {
public:
    using SpatialNode = otl::tree_node<uint32_t, Entity>;

    Entity();
    ~Entity() override;

    virtual void OnSetup();
    virtual void ReleaseAttachments();
    virtual EntityVec4* GetPosition(EntityVec4* out);
    virtual void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0);
    virtual void SetPositionEx(const EntityVec4& position, int64_t arg1, int64_t arg2);
    virtual void SetPositionRaw(const EntityVec4& position);
    virtual EntityVec4* GetRootPoint(EntityVec4* out);
    virtual EntityVec4* GetCentrePoint(EntityVec4* out);
    virtual void OnPositionChanged();
    virtual EntityVec4* GetEyePosition(EntityVec4* out);
    virtual int32_t GetAngle();
    virtual void SetAngle(int32_t angle);
    virtual void OnAngleChanged();
    virtual EntityVec4 GetHeadingDir0();
    virtual EntityVec4 GetHeadingDir1();
    virtual EntityVec4 GetHeadingDir2();
    virtual EntityVec4 GetHeadingDir3();
    virtual EntityVec4 GetHeadingDir4();
    virtual EntityVec4 GetHeadingDir5();
    virtual EntityVec4 GetHeadingDir6();
    virtual EntityVec4 GetHeadingDir7();
    virtual EntityVec4* GetOverheadPosition(EntityVec4* out);
    virtual void OnHit(void* info);
    virtual Entity* GetHitTarget();
    // The outline highlight by request (a group id; INT_MAX switches it off); the base has none and answers 0.
    virtual int32_t GetHitTarget(int32_t request);
    virtual EntityVec4* GetExtraPoint(EntityVec4* out);
    virtual void OnExtraHook(void* info);
    virtual int32_t IsGeometryVisible(int32_t cameraIndex);
    virtual void OnReactive(void* info);
    virtual int32_t TranslatorCommand(int32_t index, const void* parameters);
    virtual int32_t TranslatorCommandAfter(int32_t index, const void* parameters);
    virtual int32_t TranslatorCommandQueued(int32_t index, const void* parameters);
    virtual void SetHidden(int32_t shown);
    virtual void Update();
    virtual void PostUpdate();
    virtual void DestroyGeometries();
    virtual void DestroyRenderers();
    virtual translator* CreateTranslator();
    virtual void DeleteController();

    // Names the entity (at most 31 bytes), enters it into the active list, then runs OnSetup.
    Entity* SetNameAndRegister(const char* name);
    void SetUniqueId(uint32_t kind, uint32_t number);
    void SetIdFromValue(uint32_t id);
    void SetKindSerialId(uint32_t kind, uint32_t group, uint32_t number);

    PlacementRecord* GetPlacementRecord() const { return m_placementRecord; }
    int32_t HasPlacementRecord() const { return (m_flags & kEntityFlagPlaced) ? 1 : 0; }
    void SetPlacementRecord(PlacementRecord* record);

    // Finds the first module with this name's key, takes it out of the tree and returns it (or null).
    EntityModule* RemoveModuleByName(const char* name);
    EntityModule* RemoveModule(const NameKey& key);
    EntityModule* FindModuleByName(const char* name);
    // The same for a key made once (NameKeyOf of a constant name): the per-frame lookups build no key.
    EntityModule* FindModule(const NameKey& key);
    // A caller's kept answer of FindModule for one key of this entity, cast to the one type the caller asks
    // for through it, with the module tree's edit count when it was found (0: never looked up).
    struct ModuleLookup {
        void* module = nullptr;
        uint64_t edits = 0;
    };
    // FindModule's answer cast to T (null when absent or not a T) through `lookup`: the tree is searched and
    // the answer cast again only when the tree may have changed since (every change to it passes through
    // Modules() or RemoveModule, which count an edit); a module in the tree keeps its type. One lookup serves
    // one key and one T.
    template <class T>
    T* FindModuleKeptAs(const NameKey& key, ModuleLookup& lookup) {
        if (lookup.edits != m_moduleEdits) {
            lookup.module = dynamic_cast<T*>(FindModule(key));
            lookup.edits = m_moduleEdits;
        }
        return static_cast<T*>(lookup.module);
    }
    // The answer of the first module in tree order (EntityModule::ForwardQuery); 1 without a module. The
    // effects take a human's alpha values, and a held glass counts as shown, only while it answers non-zero.
    virtual int32_t ForwardToModule();

    // Links a geometry or renderer at the tail of the entity's list.
    void AddGeometry(geometry* g);
    void AddRenderer(render* r);

    const char* GetName() const { return m_name; }
    // Asks that the entity not be drawn this frame; the request has to be repeated every frame. Only a
    // drawn kind has something to hide: a human skips its next visibility update with what it holds.
    virtual void RequestHideThisFrame() {}
    uint32_t GetSpatialKey() const { return m_spatialNode.key; }
    void SetSpatialKey(uint32_t key) { m_spatialNode.key = key; }
    SpatialNode& GetSpatialNode() { return m_spatialNode; }
    // Whoever gets the tree may change it: an edit is counted, and the kept lookups look again.
    NameKeyTree<EntityModule>& Modules() {
        ++m_moduleEdits;
        return m_modules;
    }
    otl::ilist<geometry>& Geometries() { return m_geometries; }
    otl::ilist<render>& Renderers() { return m_renderers; }
    translator* GetTranslator() const { return m_translator; }
    // The entity owns its translator: one it replaces is deleted.
    void SetTranslator(translator* t);

    // An optional object deleted with the entity.
    struct Attachment {
        virtual ~Attachment() = default;
    };
    void SetAttachment(Attachment* attachment) { m_attachment = attachment; }

protected:
    EntityVec4 m_position;
    int32_t m_word0;
    int32_t m_angle;
    int64_t m_word1;
    Attachment* m_attachment;
    translator* m_translator;
    otl::ilist<geometry> m_geometries;
    otl::ilist<render> m_renderers;
    SpatialNode m_spatialNode;
    NameKeyTree<EntityModule> m_modules;
    uint64_t m_moduleEdits = 1;  // never 0, the count of a lookup not yet made
    char m_name[kEntityNameSize];
};

// The payload of the entity's placement record, or null (no record, offset 0 or out of the record's
// data). `size` receives the bytes from the payload to the end of that data.
const uint8_t* GetPlacementPayload(const Entity* entity, size_t* size = nullptr);
const uint8_t* GetRecordPayload(const PlacementRecord* record, size_t* size = nullptr);

// Resolves the self-relative 32-bit offset stored at byte `field` of a record's payload (counted from
// that field) to `need` bytes inside the record's data; null when the field or the target lies outside.
const uint8_t* ResolvePayloadOffset(const PlacementRecord* record, size_t field, size_t need);

// Builds the name key into key, links module into the entity's module tree under it; returns key.
uint8_t* AttachEntityModule(Entity* entity, uint8_t key[32], const char* name, EntityModule* module);
