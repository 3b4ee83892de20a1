// The fixed poses of the baccarat table that things move to: where a card comes to rest (place marks), how
// it turns over (open marks), where the camera stands (camera marks) and the points the squeeze brings an
// object to (object marks). Marks never move themselves; a card's motion queue and the camera read them.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_object.h"

namespace mng_bakara {

constexpr int32_t kPlaceDealing = 0;
constexpr int32_t kPlaceSqueeze = 7;
constexpr int32_t kPlaceMarks = 8;
constexpr int32_t kOpenMarks = 4;
constexpr int32_t kCameraMarks = 3;
constexpr int32_t kCameraTableView = 0;
constexpr int32_t kCameraSqueezeView = 1;
constexpr int32_t kCameraBetView = 2;
// The radius of the probe sphere put at a moving object's position.
constexpr float kMarkProbeRadius = 0.0001f;

enum : int32_t { kMarkPlace = 0, kMarkOpen = 3, kMarkCamera = 4, kMarkObject = 5 };

class CMark : public CObject {
public:
    explicit CMark(int32_t kind) : kind(kind) {}
    ~CMark() override = default;
    int32_t kind;
    // The mark's place in its array of the table's set (-1 outside one): a card remembers the place it rests on.
    int32_t number = -1;
};

class CMoveMark final : public CMark {
public:
    CMoveMark() : CMark(kMarkPlace), arrival(CCollision::InitShape(CCollision::kShapeSphere)) {}
    ~CMoveMark() override = default;
    void Set(float radius, int32_t frames, const BkVec4& position, const BkVec4& rotation, int32_t relative);
    bool HasArrived(const BkVec4& objectPosition) const;
    bool HasArrivedRelative(const BkVec4& objectPosition, const BkVec4& start) const;
    void Finish(CObject& object) const;
    void FinishRelative(CObject& object, const BkVec4& start) const;

    CCollision::CSphere arrival;
    int32_t frames = 1;
    int32_t relative = 0;
};

class COpenMark final : public CMark {
public:
    COpenMark() : CMark(kMarkOpen) {}
    ~COpenMark() override = default;
    void Set(const BkVec4& rotation, const BkVec4& vector, int32_t frames, int32_t lift);
    void Finish(CObject& object) const;

    int32_t frames = 1;
    int32_t lift = 0;
};

class CCameraMark final : public CMark {
public:
    CCameraMark() : CMark(kMarkCamera) {}
    ~CCameraMark() override = default;
    void Set(const BkVec4& eye, const BkVec4& lookAt);
    BkVec4 LookAt() const;

    BkVec4 direction;
};

class CObjectMark final : public CMark {
public:
    CObjectMark() : CMark(kMarkObject) {}
    ~CObjectMark() override = default;
    void ClearTag() override;
    void Set(const BkVec4& point);

    BkVec4 target;
};

class CTableMarks {
public:
    CTableMarks() = default;
    ~CTableMarks() { Release(); }
    CTableMarks(const CTableMarks&) = delete;
    CTableMarks& operator=(const CTableMarks&) = delete;

    int32_t Create();
    // Null outside the arrays or before Create.
    CMoveMark* GetPlaceMark(int32_t i) const { return place != nullptr && i >= 0 && i < kPlaceMarks ? &place[i] : nullptr; }
    COpenMark* GetOpenMark(int32_t i) const { return open != nullptr && i >= 0 && i < kOpenMarks ? &open[i] : nullptr; }
    CCameraMark* GetCameraMark(int32_t i) const {
        return camera != nullptr && i >= 0 && i < kCameraMarks ? &camera[i] : nullptr;
    }
    void Release();

    CMoveMark* place = nullptr;
    COpenMark* open = nullptr;
    CCameraMark* camera = nullptr;
};

}  // namespace mng_bakara
