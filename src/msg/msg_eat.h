// Eating and drinking scenes: after a purchase at a restaurant or a bar the player sits down, a fixed camera
// frames the seat, an eating sound and gesture play and each bought item takes effect (health, heat, the
// protagonist's meter, experience); at a bar the bartender's lines are shown one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "src/camera/camera_base.h"
#include "src/sixaxis_listener.h"

// Dish kinds (item-table column 24), -1 for none.
constexpr int32_t kDishKinds = 16;
int32_t GetDishKind(uint16_t item);
// 0 for "sitchr", 1 for "sitcnt" between the first two "_" of the seat motion name; 0 otherwise or when the
// player sits down after the scene.
int32_t GetSeatVariant(const char* seatMotionName, int32_t seatAfterScene);
// The gesture motion of a dish kind and seat variant (+1 for a single item); 0 for no dish kind.
int32_t GetEatingGesture(int32_t dishKind, int32_t seatVariant, int32_t single);
// The eating sound of a dish kind at an adventure place; 0 for none.
uint32_t GetEatingCue(int32_t place, int32_t dishKind, int32_t single);
// The taste factor of an item for a protagonist (column 53 + protagonist): S 1.5, A 1.25, C 0.75, else 1.
float GetTasteFactor(uint16_t item, int32_t protagonist);
// What one unit of a dish does for the protagonist being played, as the scene gives it: the health gain (the
// low end of its range, column 18), the heat gain (column 20) and the meter load (column 23), each times the
// taste factor. A gain written with "%" is that share of the player's maximum health or heat (0 without a
// player).
struct DishEffect {
    int32_t health = 0;
    int32_t heat = 0;
    int32_t meter = 0;
};
DishEffect GetDishEffect(uint16_t item);


// What a scene reads of the restaurant or bar file that sold the first bought item and of that item's goods
// record, taken from the shop files the conversation keeps parked.
struct EatSceneSource {
    int32_t shopKind = 0;  // 12: a bar
    const char* seatMotionName = nullptr;
    int32_t seatAfterScene = 0;
    int32_t seatDuringScene = 0;
    float seatPosition[4] = {};
    int32_t seatHeading = 0;
    // Set: the talk camera is reset and takes camera B while the scene runs.
    int32_t setTalkCamera = 0;
    // The file's cameras A and B: eye, look-at and field of view in degrees (0: the talk camera's).
    struct Camera {
        float eye[4];
        float lookAt[4];
        float fovDegrees;
    };
    Camera cameraA = {}, cameraB = {};
    const char* pouringText = nullptr;
    int32_t typingCueIndex = 0;
    struct Goods {
        uint16_t item = 0;
        uint16_t sceneFlagGroup = 0xFFFF;  // a restaurant's scene flag, a bar's first one
        uint16_t sceneFlagBit = 0xFFFF;
        uint16_t secondFlagGroup = 0xFFFF;  // a bar's second scene flag
        uint16_t secondFlagBit = 0xFFFF;
        const char* lines[6] = {};  // a bar's lines
    };
    // Every record of the file, in file order.
    std::vector<Goods> goods;
    const Goods* Find(uint16_t item) const {
        for (const Goods& g : goods)
            if (g.item == item) return &g;
        return nullptr;
    }
};
// The two shop-file slots of the conversation (the second is searched first); null when empty.
inline const EatSceneSource* g_EatSceneSources[2] = {};
// Reads a converted restaurant (bar false) or bar image; false for a null image.
bool ReadEatSceneSource(const uint8_t* image, bool bar, EatSceneSource* out);
// Fills the slots from the restaurant and bar files the conversation keeps parked; a slot whose parked file
// is gone is emptied, a slot set by anyone else is left alone.
void RefreshEatSceneSources();
// Registers the eating and drinking scenes as the ones the restaurant and bar windows start.
void InstallShopEatingScenes();

// The last experience notice the eating scenes showed ("経験値 %d "); it is shown as a notice popup.
extern char g_LastExperienceNotice[64];

class CMsgShopEatCamera final : public CCameraBase {
public:
    CMsgShopEatCamera();
    void Update() override;
    void ApplyToRender() override {}
    float fovDegrees = 0.0f;  // 0: none
};

class CMsgShopEatBase {
public:
    CMsgShopEatBase(int32_t halveExperience, int32_t fadeFromBlack);
    virtual ~CMsgShopEatBase();
    CMsgShopEatBase(const CMsgShopEatBase&) = delete;
    CMsgShopEatBase& operator=(const CMsgShopEatBase&) = delete;
    virtual void Update() {}
    virtual void Draw() {}
    virtual bool IsFinished() const { return true; }
    virtual bool IsShowing() const { return false; }

    // The next bought item takes effect; its id, 0 once the purchase list is used up.
    uint16_t TakeNextItem();
    // Adds the meal's experience (halved when asked, at least 1) and keeps the meal as the last one.
    void GrantExperience();
    // The first bought item's goods record: its file and record; false when none is sold by either file.
    bool FindRecord();
    void CreateCamera();
    void RemoveCamera();
    // Puts the file's camera on the scene camera, when its eye and look-at are apart.
    void SetCamera(const EatSceneSource::Camera& setting);
    // The talk camera, when the talk has one, reset and given camera B.
    void SetTalkCameraB();
    CMsgShopEatCamera* SceneCamera() const;
    void ChooseEating(uint16_t firstItem);
    void OpenTalkWindow();
    void CloseTalkWindow();
    // Sits the player down where the file says (the seat, or the fixed place of stage 95), and back up.
    void Seat();
    void EndSeat();

    const EatSceneSource* fileData = nullptr;
    const EatSceneSource::Goods* record = nullptr;
    // The scene's own copy of its record: the parked files' record lists are read again whenever a scene or a
    // production starts, which would move them under a scene still running.
    EatSceneSource::Goods recordCopy{};
    int32_t halveExperience = 0;
    int32_t fadeFromBlack = 0;
    int32_t menuModeOn = 0;
    int32_t cameraId = -1;
    float savedPosition[4] = {};
    int32_t savedHeading = 0;
    uint32_t eatingCue = 0;
    int32_t eatingSound = -1;
    int32_t seatMotion = -1;  // the seat motion of the player's motion set, -1 when not found
    int32_t eatingGesture = 0;
    int32_t experience = 0;
    uint16_t eatenIds[16] = {};
    uint16_t repeatCounts[16] = {};
    int32_t itemIndex = 0;
    int32_t talkWindowOpened = 0;
    int32_t fadeActive = 0;
    int32_t singleItem = 0;
    int32_t grantedExperience = 0;  // the total last granted
    int32_t collisionOff = 0;       // the scene switched the player's motion collision off

protected:
    bool ConfirmPressed() const;
    // The confirm button held together with the fast button (held-mask bit 7).
    bool ConfirmHeldFast() const;
    uint32_t m_soundHandle = 0;
    CSIXAXISListener* m_listener = nullptr;
};

class CMsgShopEat final : public CMsgShopEatBase {
public:
    CMsgShopEat(int32_t halveExperience, int32_t fadeFromBlack);
    ~CMsgShopEat() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() const override { return state == 9; }
    bool IsShowing() const override { return state < 8; }

    int32_t state = 0;
    float timer = 0.0f;
    const char* comment = nullptr;
};

class CMsgShopDrink final : public CMsgShopEatBase {
public:
    CMsgShopDrink(int32_t halveExperience, int32_t fadeFromBlack);
    ~CMsgShopDrink() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() const override { return state == 12; }
    bool IsShowing() const override { return state <= 10; }
    // The next bartender line; false when there is none.
    bool NextLine();

    int32_t state = 0;
    float timer = 0.0f;
    int32_t lineIndex = -1;
    int32_t lastLine = -1;
    const char* line = nullptr;
    int32_t playerHidden = 0;
    char wrapped[512] = {};
};

class CMsgShopEatProduction {
public:
    explicit CMsgShopEatProduction(int32_t fadeFromBlack);
    virtual ~CMsgShopEatProduction();
    CMsgShopEatProduction(const CMsgShopEatProduction&) = delete;
    CMsgShopEatProduction& operator=(const CMsgShopEatProduction&) = delete;
    void Update();
    virtual bool IsShown() const { return scene != nullptr; }
    virtual bool IsBusy() const { return scene != nullptr && scene->IsShowing(); }

    const EatSceneSource* fileData = nullptr;
    int32_t phase = 0;  // 0 starting, 1 running, 2 done
    float unused = 1.0f;
    CMsgShopEatBase* scene = nullptr;
    int32_t talkWindowWasOpen = 0;
};
