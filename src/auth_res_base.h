// The resources of a cut-scene: one object per resource entry of the scene data, told apart by kind
// (camera motion, model, motion, character). A resource pack's descriptions start loading a resource's
// file; the event polls until it has arrived, commits it in place of the current one and lets the track
// players bind again. Players find a resource by its 16-byte id and check its kind before using it.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kAuthResCameraMotion = 1;
constexpr uint32_t kAuthResModel = 2;
constexpr uint32_t kAuthResMotion = 3;
constexpr uint32_t kAuthResChara = 4;

class CAuthResBase {
public:
    CAuthResBase() { std::memset(id, 0xFF, sizeof id); }
    virtual ~CAuthResBase() = default;
    CAuthResBase(const CAuthResBase&) = delete;
    CAuthResBase& operator=(const CAuthResBase&) = delete;

    // Starts loading the resource's file for the current resource pack from its description.
    virtual int32_t Setup(const uint8_t* /*description*/, const uint8_t* /*descriptions*/) { return 0; }
    // Puts a newly loaded file in place of the current one.
    virtual int32_t Commit() { return 0; }
    // Advances loading; raises the loaded flag once the pending file has arrived.
    virtual int32_t Poll() { return 0; }
    virtual void Release() {}
    // 1 when no file request of the resource is still open.
    virtual int32_t AreRequestsDone() { return 1; }
    virtual void CancelRequests() {}
    virtual uint32_t GetKind() const { return 0; }
    virtual int32_t IsLoaded() const { return 1; }

    void SetId(const uint8_t* id16) { std::memcpy(id, id16, sizeof id); }
    // The ids compared as four 32-bit words.
    bool MatchesId(const uint8_t* id16) const {
        for (uint32_t i = 0; i < 16; i += 4) {
            uint32_t a, b;
            std::memcpy(&a, id + i, 4);
            std::memcpy(&b, id16 + i, 4);
            if (a != b) return false;
        }
        return true;
    }

    uint8_t id[16];
};

// The resource kinds. Minimal for now: the cut-scene resource kinds (camera motion, model, motion and
// character files) are not built yet; each answers its kind and otherwise behaves as the base resource.
class CAuthResCmt : public CAuthResBase {
public:
    uint32_t GetKind() const override { return kAuthResCameraMotion; }
};
class CAuthResGmd : public CAuthResBase {
public:
    uint32_t GetKind() const override { return kAuthResModel; }
};
class CAuthResGmt : public CAuthResBase {
public:
    explicit CAuthResGmt(int32_t heapCategory) : heapCategory(heapCategory) {}
    uint32_t GetKind() const override { return kAuthResMotion; }
    int32_t heapCategory;
};
class CAuthResChara : public CAuthResBase {
public:
    uint32_t GetKind() const override { return kAuthResChara; }
};
