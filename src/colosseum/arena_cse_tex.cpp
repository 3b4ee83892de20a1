/*
 * Plays a tournament's title picture and round caption on the stage's screens. The round has to be
 * set first, because the caption and the disco-ball lights are both built from it. Update then
 * waits for the picture, binds it once into the layout's objects, hands the layout's render
 * texture to the stage and runs a clock from that moment. Two draw nodes read this state: one
 * renders the layout into its texture, the other prints the subtitle while the clock is inside its
 * window.
 */
#include "src/colosseum/arena_cse_tex.h"

#include <cstdio>

#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/msg/language_index.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/arena_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/effect/effect_discoball.h"
#include "src/file/file_texture.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace arena_cse_tex {

constexpr uint32_t kCseTexPassMask = 0x400000;
// A sixtieth of a second, added to the clock at each update once the layout is bound.
constexpr float kCseTexFrame = 0.016666668f;

// The pictures of kinds 1-12; the names are texts of the string table, indexed by the kind (0 the title
// match) and read when a tournament is set.
constexpr const char* kPictures[12] = {
    "2d_mn_col_maximam.dds", "2d_mn_col_magnum.dds",  "2d_mn_col_hyper.dds",    "2d_mn_col_twindra.dds",
    "2d_mn_col_tagmatch.dds", "2d_mn_col_wepon.dds",  "2d_mn_col_bomber.dds",   "2d_mn_col_bounding.dds",
    "2d_mn_col_heat.dds",     "2d_mn_col_bleak.dds",  "2d_mn_col_street.dds",   "2d_mn_col_exisivision.dds"};
constexpr int32_t kTitleMatchName = 0;

CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

}  // namespace arena_cse_tex
}  // namespace

// The all-star rule is tested first and overrides the kind's usual picture. Pictures count from
// kind 1 and names from kind 0, so kind 8 reads kPictures[7] but name text 8. Kind 20 takes
// picture 11 and text 12, and kind 29 without all-star ends as the title match.
ArenaTournamentTitle GetArenaTournamentTitle(int32_t kind, bool allStar) {
    if (allStar) {
        const bool single = kind == 30;
        return {single ? "2d_mn_col_dlc_allstar.dds" : "2d_mn_col_dlc_allstartag.dds", ArenaTextOrEmpty(FighterAllStarTournamentTexts[single ? 0 : 1]), false};
    }
    if (kind >= 1 && kind <= 12) return {arena_cse_tex::kPictures[kind - 1], ArenaTextOrEmpty(FighterTournamentNameTexts[kind]), false};
    // The fighter-training kinds share the exhibition's picture and name, as the caption shows them: only
    // kind 0 and kinds nobody knows are the title match.
    if (kind >= 13 && kind <= 28) return {arena_cse_tex::kPictures[11], ArenaTextOrEmpty(FighterTournamentNameTexts[12]), false};
    return {"2d_mn_col_titlematch.dds", ArenaTextOrEmpty(FighterTournamentNameTexts[arena_cse_tex::kTitleMatchName]), true};
}

CActionTougijyoCseTex::CActionTougijyoCseTex(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), layout(new CCSEObjAll("pjs_tougijyou_csetex", 0)) {}

CActionTougijyoCseTex::~CActionTougijyoCseTex() {
    delete layout;
    delete picture;
    ReleaseDiscoballOverride(discoBall);
    discoBall = nullptr;
    // The stage meshes were given the layout's render texture, so they get their own back here;
    // the stage action may already be gone.
    if (CActionStage* stage = arena_cse_tex::Stage()) stage->RestoreMeshTextures();
}

void CActionTougijyoCseTex::CreateDrawNode() {
    // The stage screens' node: the layout goes into its render texture once a frame, in the 2-D pass.
    class ScreenNode final : public CDrawBase {
    public:
        ScreenNode(CActionTougijyoCseTex* owner) : CDrawBase(owner, nullptr, arena_cse_tex::kCseTexPassMask, 1), m_tex(owner) {}
        void Draw() override { m_tex->DrawScreens(); }
    private:
        CActionTougijyoCseTex* m_tex;
    };
    new ScreenNode(this);
    new CDrawTougijyoCseTex(this);
}

CDrawTougijyoCseTex::CDrawTougijyoCseTex(CActionTougijyoCseTex* owner)
    : CDrawBase(owner, nullptr, arena_cse_tex::kCseTexPassMask, 1), m_tex(owner) {
    m_sortKey2D = 0;
}

void CDrawTougijyoCseTex::Draw() { m_tex->DrawCaption(); }

// Clamps to 0-2, so -1 becomes 0 and 7 becomes 2; the value later indexes the round texts.
void CActionTougijyoCseTex::SetRound(int32_t r) { round = r < 0 ? 0 : (r > 2 ? 2 : r); }

void CActionTougijyoCseTex::SetDiscoBall() {
    // Gives back an earlier record first, so a repeated call holds one at a time.
    ReleaseDiscoballOverride(discoBall);
    discoBall = CreateDiscoballOverride(round == 2 ? 1.0f : 0.0f);
}

void CActionTougijyoCseTex::DisableDiscoBall() {
    if (discoBall != nullptr) discoBall->active = 0;
}

void CActionTougijyoCseTex::SetTournament(int32_t k) {
    kind = k;
    const ArenaTournamentTitle title = GetArenaTournamentTitle(k, IsArenaAllStar());
    titleMatch = title.titleMatch;
    // The title match shows round text 2 whatever the round is. Text beyond the caption buffer is
    // cut off.
    std::snprintf(caption, sizeof caption, "%s\n%s", title.name, ArenaTextOrEmpty(ArenaRoundTexts[titleMatch ? 2 : round]));
    char path[260];
    std::snprintf(path, sizeof path, "data/2d/cse/caption/%s", title.picture);
    delete picture;
    picture = new CFileTexture(path, 10, 7, true, 0, 0, 1, false);
    pictureLoaded = false;
}

void CActionTougijyoCseTex::Update() {
    // Latched: after a load with result 1 the file is not asked again until SetTournament brings a
    // new picture.
    if (!pictureLoaded) pictureLoaded = picture != nullptr && picture->IsLoaded() && picture->result == 1;
    if (!pictureLoaded) return;
    if (!layoutBound) {
        if (layout == nullptr || layout->Setup(0) != 1) return;
        if (CSEObj* o = layout->GetObj(0)) o->Restart(0);
        auto bind = [this](int32_t n) {
            CSEObj* o = layout->GetObj(n);
            if (o == nullptr) return;
            for (uint32_t node : {1u, 2u, 513u, 514u}) o->SetNodeTexture(node, picture->texture);
            o->Restart(0);
        };
        // Round 0 fills object 2, round 1 object 1, and the final both.
        if (round == 0 || round == 2) bind(2);
        if (round == 1 || round == 2) bind(1);
        // The objects go under manual update, drawn into the layout's own texture, which the screens show.
        screen = layout->MakeRenderTexture();
        // layoutBound is still false here, so the next update repeats the whole binding.
        if (screen == nullptr) return;
        if (CActionStage* stage = arena_cse_tex::Stage()) stage->SetMeshTexture(0, screen->m_colourId);
        clock = 0.0f;
        noCaption = 0;
        layoutBound = true;
    }
    clock += arena_cse_tex::kCseTexFrame;
    // The layout renders at its own 1280 x 720 whatever the display: undo the display adaptation of a unit
    // size and the letterbox offsets.
    float unitX = 1.0f, unitY = 1.0f, barX = 0.0f, barY = 0.0f;
    Brix::adjust_xy(&unitX, &unitY);
    Brix::get_letterbox_size(&barX, &barY, true);
    for (int32_t n = 0; n < 3; ++n) {
        CSEObj* o = layout->GetObj(n);
        if (o == nullptr) continue;
        // A display factor of 0.75 gives a scale of 1.333, which cancels it; a zero factor falls
        // back to 1.
        o->SetScale(unitX != 0.0f ? 1.0f / unitX : 1.0f, unitY != 0.0f ? 1.0f / unitY : 1.0f);
        o->SetPosition(-barX, -barY);
        o->Update();
    }
    if (CSEObj* o = layout->GetObj(0)) o->SetNodeTime(1, kind == 8 ? 3.0f : (kind == 9 ? 1.0f : (kind == 10 ? 2.0f : 0.0f)));
}

// The clock starts at the binding, not at SetTournament, and the bounds themselves are excluded.
// An ordinary tournament shows the subtitle between 1 and 4 seconds in rounds 0 and 1 and between
// 9 and 12 in the final; the title match has it with round 0 only.
bool CActionTougijyoCseTex::CaptionShown(int32_t language) const {
    if ((language != 1 && language != 2) || noCaption != 0 || !layoutBound) return false;
    if (titleMatch) return round == 0 && clock > 9.0f && clock < 12.0f;
    if (round == 2) return clock > 9.0f && clock < 12.0f;
    return clock > 1.0f && clock < 4.0f;
}

void CActionTougijyoCseTex::DrawScreens() {
    if (layoutBound && layout != nullptr) layout->DrawToRenderTexture();
}
void CActionTougijyoCseTex::DrawCaption() {
    if (g_pFont != nullptr && CaptionShown(GetLanguageIndex())) g_pFont->DrawCaption(caption, 255, 36, 40, 0);
}
