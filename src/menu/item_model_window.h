// The item model window (action 214): a 3-D model the player turns with the directions; confirm or cancel
// closes it. It shows a carving model by number, the catch model of a fish kind, or the model of a fish or
// crane-prize item id; after its closing animation it removes itself. Its layout "pjs_item_model" frames the
// model (object 0, whose animation 2 is the closing one; node 1 the name of an item shown by id). The model
// is the object model file of its name, loaded for the window alone and let go when the window closes; it
// is shown once both the layout and the model have settled (a model that cannot be read leaves the frame
// alone on screen, so that nobody waits for it forever). The window films it with a camera of its own, the
// model's bounding sphere filling the middle of the screen and turning about its centre.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/menu/item_window_layout.h"

class CSIXAXISListener;
class CMesh;
template <typename Mesh>
class CFileMeshT;

constexpr int32_t kItemModelWindowActionId = 214;

class CActionItemModelWindow final : public CActionBase {
public:
    enum State : int32_t { kIdle = 0, kLoading = 1, kShown = 4, kClosing = 5 };
    static constexpr int32_t kFishKinds = 18;
    static constexpr int32_t kCranePrizes = 23;
    static constexpr int32_t kClosingFrames = 20;
    static constexpr int32_t kTurnStep = 0x200;  // 16-bit angle units per frame a direction is held
    static constexpr int32_t kCloseAnimation = 2;
    static constexpr uint32_t kCloseAnimationFlags = 0x44;

    static constexpr const char* kLayoutName = "pjs_item_model";
    static constexpr int32_t kFrameObject = 0;
    static constexpr uint32_t kNameNode = 1;
    // Where object models live, one "<name>.gmd" each (their textures beside them).
    static constexpr const char* kModelFolder = "data/reactive_obj/object/";
    static constexpr int32_t kFov = 7281;  // 16-bit angle units (40 degrees)
    static constexpr float kNear = 0.05f, kFar = 1000.0f;

    CActionItemModelWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionItemModelWindow() override;
    void Update() override;
    void CreateDrawNode() override;
    void Draw() override;

    // Carving models 985-989 (callers pass (n, 0, 1)); false for any other number.
    bool SetModel(int32_t model, int32_t value, int32_t flag);
    // The catch model of fish kind 0-17 (the treasure case and junk included); flag 1 marks a requested catch.
    bool ShowFish(int32_t kind, int32_t value, int32_t flag);
    // The model of one of the fish or crane-prize item ids; false (nothing shown) for any other id.
    bool ShowItem(int32_t itemId);
    static bool KnowsItem(int32_t itemId);
    void Close();

    static const char* CarvingModelName(int32_t model);
    // The fish kind of a fish item id, or -1.
    static int32_t FishKindOfItem(int32_t itemId);
    static bool IsCranePrizeItem(int32_t itemId);
    // The file of a model name; false (empty) for no name or one that does not fit.
    static bool FormatModelPath(char* out, size_t size, const char* name);
    // The model's placement in front of the window's camera (row layout): its bounding sphere (centre,
    // radius) turned about its centre by heading and pitch and pushed back until it fills the view.
    static void ModelPlacement(const float sphere[4], int32_t yaw, int32_t pitch, float out[16]);

    // The loaded model, or null (none asked, still loading, or unreadable).
    CMesh* GetModelMesh() const;
    // Nothing is left to wait for: no model, or its load has ended.
    bool IsModelSettled() const;

    int32_t m_state = kIdle;
    const char* m_modelName = nullptr;
    int32_t m_model = 0;
    int32_t m_fishKind = -1;
    int32_t m_itemId = 0;
    int32_t m_requestedCatch = 0;
    int32_t m_yaw = 0, m_pitch = 0;  // 16-bit angles
    int32_t m_closeFrames = 0;
    int32_t m_animation = -1;  // the closing animation started on layout object 0
    uint32_t m_animationFlags = 0;
    uint32_t m_lastCue = 0;
    CSIXAXISListener* m_listener = nullptr;
    CItemWindowLayout m_layout;
    CFileMeshT<CMesh>* m_modelFile = nullptr;
    char m_modelPath[160] = {};

private:
    // Starts loading the model of m_modelName (letting the one before go) and waits for it.
    void LoadModel();
    void ReleaseModel();
    void DrawModel();
};
