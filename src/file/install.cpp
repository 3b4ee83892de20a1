/*
 * Keeps a shared install status that callers report into, and runs the picture screen shown
 * meanwhile. The status block and the screen are not linked here: the screen's percentage arrives
 * only through AddProgress. The screen advances one state per frame in Update, from waiting for
 * its pack, through creating the pictures and waiting for Show, to an endless hold and cross-fade
 * between two sprites. A separate action holds a loading request while it lives.
 */
#include "src/file/install.h"

#include <algorithm>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/file/loading.h"
#include "src/scene/draw_node.h"

namespace {
namespace install_screen {

constexpr int32_t kFadeFrames = 60;
constexpr int32_t kFirstFadeStart = 30;
constexpr int32_t kHoldFrames = 390;
constexpr int32_t kCrossFadeOut = 20;
// The frame at which the incoming sprite starts to appear, not a length. Its fade lasts
// kCrossFadeOut frames, so full alpha at frame 60 relies on 40 + 20 being equal to kFadeFrames.
constexpr int32_t kCrossFadeIn = 40;
constexpr float kSpriteSize = 512.0f;
constexpr float kSpriteAX = 896.0f;
constexpr float kSpriteBX = 384.0f;
constexpr float kSpriteY = 356.0f;
constexpr uint32_t kSpriteOrder = 0x4000;
constexpr uint32_t kEmptyPassMask = 0x400;
constexpr uint32_t kPlayFlag2 = 2;

// White with the alpha in the top byte: 127 gives 0x7FFFFFFF. Clamping keeps an out-of-range alpha
// from wrapping.
uint32_t WithAlpha(int32_t alpha) { return uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu; }

InstallStatus g_status;

// A load that has ended with a result other than 1 does not count, so a state waiting on it stays
// where it is.
bool Delivered(const CFileBase* f) { return f != nullptr && f->IsLoaded() && f->result == 1; }

}  // namespace install_screen
}  // namespace

const char* const InstallPictureNames[kInstallPictureCount] = {
    "data/2d/install/2d_cf_install_sekimon00.dds", "data/2d/install/2d_cf_install_torigai00.dds",
    "data/2d/install/2d_cf_install_minegawa00.dds", "data/2d/install/2d_cf_install_hodan00.dds"};

InstallStatus& GetInstallStatus() { return install_screen::g_status; }

void ResetInstallStatus() {
    InstallStatus& s = install_screen::g_status;
    s.status = kInstallStatusNone;
    // Cleared together with the accumulated total, or the first report of a new run would be
    // measured against the old run's last value.
    s.lastValue = 0;
    s.active = 0;
    s.lastKind = 0;
    s.accumulated.store(0);
    s.text[0] = '\0';
}

void InstallReportProgress(int32_t kind, const char* text, int32_t value) {
    InstallStatus& s = install_screen::g_status;
    s.active = 1;
    s.lastKind = kind;
    if (kind == kInstallMessageProgress) {
        // Reports carry a running value, and only the change is added: 10 and then 25 add 10 and
        // 15, making 25. A lower value than the last one subtracts.
        s.accumulated.fetch_add(value - s.lastValue);
        s.lastValue = value;
        std::strncpy(s.text, text != nullptr ? text : "", sizeof s.text - 1);
        s.text[sizeof s.text - 1] = '\0';
        return;
    }
    s.text[0] = '\0';
    s.status = kind == 1 ? kInstallStatusComplete : kind == 3 ? kInstallStatusFailed : kInstallStatusRunning;
}

bool InstallIsComplete() { return install_screen::g_status.status == kInstallStatusComplete; }
bool InstallHasFailed() { return install_screen::g_status.status == kInstallStatusFailed; }

CActionInstall::CActionInstall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    SetModeMask(GetModeMask() | kInstallModeBit);
    ResetInstallStatus();
}

// Only the active mark is dropped; the final status stays, so InstallIsComplete and
// InstallHasFailed still answer afterwards.
CActionInstall::~CActionInstall() { install_screen::g_status.active = 0; }

CFileArchiveInstall::CFileArchiveInstall()
    : CFileArchiveBase("data/2d/install.par", vqd::eHEAP_CATEGORY_TEMP, "data/2d/install", kFileLoadAlloc) {}

CActionInstallProgress::CActionInstallProgress(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_layout = new CCSEObjAll("pjs_install_bar", 0);
    m_pack = new CFileArchiveInstall();
}

// The bar and finish objects were built from the layout's slot, so they go before the layout.
// Members not yet created are null, which delete accepts, so the action can end in any state.
CActionInstallProgress::~CActionInstallProgress() {
    delete m_bar;
    delete m_finish;
    delete m_spriteA;
    delete m_spriteB;
    for (CFileTexture*& p : m_pictures) {
        delete p;
        p = nullptr;
    }
    delete m_pack;
    delete m_layout;
}

void CActionInstallProgress::AddProgress(int32_t delta) { m_progress = std::clamp(m_progress + delta, 0, 100); }

// False until state 1 has created the pictures, because null entries count as not delivered.
bool CActionInstallProgress::IsReady() const {
    if (!m_layoutReady) return false;
    for (const CFileTexture* p : m_pictures)
        if (!install_screen::Delivered(p)) return false;
    return true;
}

// Does nothing before IsReady holds, so an early caller has to call again. Repeated calls keep the
// existing objects. Setting m_visible is also what lets state 2 move on.
void CActionInstallProgress::Show() {
    if (!IsReady()) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    if (m_bar == nullptr) {
        m_bar = new CSEObj(m_layout->GetSlot(), 0, 1);
        m_bar->m_flags &= ~install_screen::kPlayFlag2;
        m_bar->SetAnim(1, 0);
        // The percentage serves as the animation time; Update writes it again each frame, so the
        // bar follows AddProgress.
        m_bar->m_time = static_cast<float>(m_progress);
    }
    if (m_finish == nullptr) {
        m_finish = new CSEObj(m_layout->GetSlot(), 1, 0);
        m_finish->m_flags |= install_screen::kPlayFlag2;
    }
    vqd::heap_pop_category();
    m_visible = true;
}

void CActionInstallProgress::Update() {
    using namespace install_screen;
    if (m_pack == nullptr) return;
    if (Delivered(m_pictures[m_pictureA])) m_textureA = m_pictures[m_pictureA]->texture;
    // B takes its handle only while A has the turn, that is, while B is hidden or fading in. A
    // needs no such test because its index changes only after it has faded out.
    if (Delivered(m_pictures[m_pictureB]) && m_turn) m_textureB = m_pictures[m_pictureB]->texture;
    if (m_layout != nullptr && m_layout->Setup(0) == 1) m_layoutReady = true;
    if (m_bar != nullptr) m_bar->m_time = static_cast<float>(m_progress);

    switch (m_state) {
        case 0:
            m_state = 1;
            break;
        case 1:
            // The pictures are requested only once the pack is in.
            if (!Delivered(m_pack)) break;
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
            for (int32_t i = 0; i < kInstallPictureCount; ++i)
                m_pictures[i] = new CFileTexture(InstallPictureNames[i], vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
            vqd::heap_pop_category();
            m_state = 2;
            break;
        case 2:
            if (!IsReady() || !m_visible) break;
            m_turn = true;
            m_spriteA = new CSprite();
            m_spriteB = new CSprite();
            m_colourA = m_colourB = WithAlpha(0);
            m_fadeLength = kFadeFrames;
            // Starting at 30 of 60 makes the first alpha 30 * 255 / 60 = 127, so the first picture
            // appears half faded in.
            m_counter = kFirstFadeStart;
            m_state = 4;
            break;
        case 4:
            m_colourA = WithAlpha(m_counter * 255 / m_fadeLength);
            if (++m_counter >= m_fadeLength) {
                m_counter = 0;
                m_state = 5;
            }
            break;
        case 5:
            if (++m_counter >= m_holdLength) {
                m_counter = 0;
                m_state = 6;
            }
            break;
        case 6: {
            const int32_t d = ++m_counter;
            // The outgoing alpha is 242 at frame 1 and 0 from frame 20. The incoming one stays 0
            // up to frame 40 and reaches 255 at frame 60, so neither sprite shows in between.
            const uint32_t out = WithAlpha(std::max(kCrossFadeOut - d, 0) * 255 / kCrossFadeOut);
            const uint32_t in = WithAlpha(std::max(d - kCrossFadeIn, 0) * 255 / kCrossFadeOut);
            // The turn flag says which sprite shows its picture: A while set.
            (m_turn ? m_colourA : m_colourB) = out;
            (m_turn ? m_colourB : m_colourA) = in;
            if (d >= kFadeFrames) {
                m_counter = 0;
                // The sprite that has just vanished gets its next picture while it is transparent.
                // Stepping by two keeps each sprite on its own half of the four: 0, 2, 0 or 1, 3,
                // 1.
                int32_t& faded = m_turn ? m_pictureA : m_pictureB;
                faded = (faded + 2) % kInstallPictureCount;
                m_turn = !m_turn;
                m_state = 5;
            }
            break;
        }
        default:
            break;
    }
}

void CActionInstallProgress::Draw() {
    using namespace install_screen;
    // The sprites exist only once state 2 has passed, which can be later than Show.
    if (!m_visible || m_spriteA == nullptr || m_spriteB == nullptr) return;
    const auto draw = [](CSprite* sprite, float x, uint32_t colour, int32_t texture) {
        sprite->Reset();
        sprite->SetPosition(x, kSpriteY, kSpriteOrder);
        sprite->SetSize(kSpriteSize, kSpriteSize);
        sprite->SetColor(colour);
        sprite->SetTextureHandle(texture);
        sprite->Draw();
    };
    draw(m_spriteA, kSpriteAX, m_colourA, m_textureA);
    draw(m_spriteB, kSpriteBX, m_colourB, m_textureB);
}

CActionTrophyInstall::CActionTrophyInstall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    SetModeMask(GetModeMask() | kInstallModeBit);
    if (CActionLoading* loading = FindLoadingAction()) {
        // A request that already stands belongs to whoever made it; only a request this action started is
        // withdrawn when it goes.
        m_ownsRequest = (loading->GetLoadingFlags() & kLoadingFlagRequested) == 0;
        // Has to follow the flag test, which would otherwise see this action's own request and
        // never claim it.
        loading->SetRequested(true, 0);
    }
    g_TrophiesInstalled = true;
}

CActionTrophyInstall::~CActionTrophyInstall() {
    if (!m_ownsRequest) return;
    // Looked up again rather than kept from the constructor, so a loading action that has gone is
    // simply skipped.
    if (CActionLoading* loading = FindLoadingAction()) loading->SetRequested(false);
}

void CActionTrophyInstall::CreateDrawNode() { new CDrawBase(this, nullptr, install_screen::kEmptyPassMask, 1); }
