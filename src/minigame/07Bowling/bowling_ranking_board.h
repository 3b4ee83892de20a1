// A small 2-D widget over the layout "pjs_mg_net_ranking": two panels (objects 0 and 1) that show one
// number, placed at a point taken from a third object (object 2).
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

constexpr const char* kNetRankingLayout = "pjs_mg_net_ranking";

class CNetRankingBoard {
public:
    static constexpr int32_t kObjects = 3;

    CNetRankingBoard() = default;
    ~CNetRankingBoard() { Release(); }
    CNetRankingBoard(const CNetRankingBoard&) = delete;
    CNetRankingBoard& operator=(const CNetRankingBoard&) = delete;

    void Clear();
    int32_t Create();
    // Called every frame until true: binds the built objects, each held hidden at the end of its "out"
    // animation.
    bool Bind();
    // Prints the value on each of the two panels that is on screen.
    void ShowValue();
    void Appear(int32_t i, int32_t how);
    void Disappear(int32_t i, int32_t how);
    void Hide(int32_t i);
    void Unhide(int32_t i);
    void SetAnim(int32_t i, int32_t anim);
    bool IsOnScreen(int32_t i) const;
    bool TestAnim(int32_t i, int32_t what) const;
    bool IsAnim(int32_t i, int32_t anim) const;
    bool IsPlayFlagSet(int32_t i) const;
    void PlaceAt(int32_t which);
    void Release();
    // The layout could not be read: Bind will never succeed.
    bool HasFailed() const;

    CCSEObjAll* layout = nullptr;
    CSEObj* objects[kObjects] = {nullptr, nullptr, nullptr};
    int32_t value = 0;
    int32_t printed = 0;  // numbers printed by ShowValue

private:
    CSEObj* Obj(int32_t i) const { return i >= 0 && i < kObjects ? objects[i] : nullptr; }
    float EndFrame(int32_t i) const;
};
