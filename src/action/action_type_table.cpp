// The action-type table: for every action type the ids that build it and its factory, which builds
// the type's class under its update priority and heap category. CreateAction finds an id's type here.
//
// Two classes are registered as plain actions that do nothing: the correlation chart (98), whose
// two table paths come from a creator nothing names and whose layout and face pictures are not given,
// and the taxi map (147), known only by its id (not which destinations it offers). They are listed
// below, in one place, so it is clear what is missing.
#include "src/action/action_base.h"

#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/cse/cse_reload_base.h"
#include "src/action/action_crowd_manager.h"
#include "src/action/action_signal_manager.h"
#include "src/action/action_superstar.h"
#include "src/onigokko/chase_event.h"
#include "src/chase/chase_screens.h"
#include "src/action/action_movie_window.h"
#include "src/action/action_sound_gaya_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_sound_talkpack_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/action_type_table.h"
#include "src/action/action_visible_manager.h"
#include "src/onigokko/survival_tag.h"
#include "src/wanderer/path_manager.h"
#include "src/action/framework_actions.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/sound_area_managers.h"
#include "src/action/action_camera.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/cloth_action.h"
#include "src/action/action_event.h"
#include "src/action/action_event_kan.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_play_caption.h"
#include "src/effect/track_manager.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/entity_registry.h"
#include "src/entity/safety_range.h"
#include "src/entity/wall.h"
#include "src/action/action_dispose_manager.h"
#include "src/map/action_map.h"
#include "src/map/action_map_manager.h"
#include "src/menu/action_pic_sel.h"
#include "src/menu/menu_deco_manager.h"
#include "src/action/action_continue.h"
#include "src/story/title.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_encount_preload.h"
#include "src/msg/action_cellular.h"
#include "src/fighter/stalker_manager.h"
#include "src/file/db_registry.h"
#include "src/file/first_load.h"
#include "src/file/install.h"
#include "src/action/action_popup_manager.h"
#include "src/file/loading.h"
#include "src/file/resident_managers.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_quiz.h"
#include "src/hud/start_caption.h"
#include "src/action/action_continue.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/gauge.h"
#include "src/hud/hud_misc.h"
#include "src/hud/hud_timer.h"
#include "src/hud/money_board.h"
#include "src/hud/press_notice.h"
#include "src/hud/street_name_range.h"
#include "src/menu/action_item.h"
#include "src/menu/item_exchange.h"
#include "src/menu/item_get_window.h"
#include "src/menu/item_model_window.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/action/action_survival_caption.h"
#include "src/colosseum/arena_actions.h"
#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_cse_tex.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_result.h"
#include "src/colosseum/arena_rules.h"
#include "src/colosseum/arena_star_point.h"
#include "src/colosseum/colosseum_select.h"
#include "src/menu/home_window.h"
#include "src/menu/pause_root.h"
#include "src/action/action_costume_change.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_yes_no.h"
#include "src/action/action_extra.h"
#include "src/action/action_menu_bg.h"
#include "src/menu/select_pause.h"
#include "src/minigame/03Massage/action_mssg_game.h"
#include "src/minigame/03Massage/mini03_massage.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/03Massage/mssg_point_card.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/minigame/01Cabaret/mini01_cabaret.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/minigame/08Tintiro/mini08_tintiro.h"
#include "src/minigame/09chohan/mini09_chohan.h"
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"
#include "src/minigame/11Roulette/mini11_roulette.h"
#include "src/minigame/12Poker/mini12_poker.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_picture.h"
#include "src/action/action_explanation.h"
#include "src/action/action_result.h"
#include "src/action/action_staff_roll.h"
#include "src/action/action_survival_battle_result.h"
#include "src/ptc/ptc_manager.h"
#include "src/file/load_game.h"
#include "src/light_manager/light_manager.h"
#include "src/action/action_movietex_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/sound/movie_action.h"
#include "src/stage/light_animation.h"
#include "src/stage/stage_sh_grid.h"
#include "src/stage/water_map.h"
#include "src/stage/effect_update.h"
#include "src/stage/cloud_sea.h"
#include "src/stage/effect_return_text.h"
#include "src/stage/battle_finish.h"
#include "src/menu/action_ability.h"
#include "src/stage/post_effect.h"
#include "src/stage/showpub_manager.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/stage/after_image.h"
#include "src/stage/human_event_effect.h"
#include "src/stage/draw2d.h"
#include "src/stage/picture_viewer.h"
#include "src/stage/street_screen.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_deferred_mesh.h"
#include "src/stage/stage_draw_action.h"
#include "src/action/action_tenkei_select.h"
#include "src/action/action_message.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/msg_money_input.h"
#include "src/activity/if7.h"
#include "src/activity/if7_gauges.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/13BlackJack/mini13_blackjack.h"
#include "src/minigame/15Quelbo/mini15_quelbo.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/17Mahjong/mini17_mahjong.h"
#include "src/minigame/19Golf/mini19_golf.h"
#include "src/minigame/19Golf/golf_gear_select.h"
#include "src/minigame/19Golf/golf_present.h"
#include "src/minigame/19Golf/golf_record.h"
#include "src/minigame/26Shooting/mini26_shooting.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/minigame/28Pachi/mini28_pachi.h"
#include "src/minigame/31Shooting2/mini31_shooting2.h"
#include "src/minigame/29TableTennis/mini29_table_tennis.h"
#include "src/minigame/30Bakara/mini30_bakara.h"
#include "src/colosseum/ft_btl_manager.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_comment.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_farm_menu.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ft_skills.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_summary.h"
#include "src/onigokko/survival_tag_result.h"
#include "src/stage/stage_warp.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/team_action.h"
#include "src/effect/blood_manager.h"
#include "src/effect/weather_managers.h"
#include "src/effect/effect_rain.h"
#include "src/effect/effect_haze.h"
// The one-sheet screen and the extras' challenge list.
#include "src/action/action_one_sheet.h"
#include "src/story/ultimate_box.h"
#include "src/action/action_ultimate_result.h"
#include "src/story/tutorial.h"
#include "src/minigame/minigame_base.h"
#include "src/activity/hitman.h"
#include "src/activity/delusion.h"
#include "src/activity/coin_locker_hunt.h"
#include "src/effect/thunder.h"
// The shop layout of the shop windows.
#include "src/action/action_shop.h"
#include "src/minigame/18BattingCenter/mini18_batting_center.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/action/action_turn_page.h"
#include "src/action/action_revelation.h"
#include "src/minigame/16Shogi/action_shogi_enemy_select.h"
#include "src/minigame/16Shogi/action_shogi_present.h"

namespace {

// ---- the two classes without a body
class CActionCorrelationDiagram final : public CActionCseReloadBase { public: using CActionCseReloadBase::CActionCseReloadBase; };
// The using-declaration matters because Make calls a constructor with four arguments (id,
// priority, category, parent id), and a derived class does not inherit its base's constructors
// without it. The class sits in the unnamed namespace, so its name is local to this source file. A
// global class with the same name, coming in through a header, would make the use in the Factory
// table ambiguous and stop the build, so this definition has to go when such a class arrives. It
// derives directly from CActionBase, whereas the correlation chart above goes through
// CActionCseReloadBase and so also gets that base's behaviour.
class CActionTaxiMap final : public CActionBase { public: using CActionBase::CActionBase; };


// ---- the factory: push the category, allocate, construct, pop
template <class T, int32_t Priority, int32_t Category>
CActionBase* Make(int32_t id, int32_t parentId) {
    // The push has to come before the new expression, because that one expression both obtains the
    // storage and runs the constructor. Whatever the constructor of T allocates while it runs
    // therefore also happens with this category on top, not just the object's own block. Category
    // is a template argument, so each table entry has its value fixed at compile time and callers
    // of CreateAction cannot choose another one.
    vqd::heap_push_category(Category, 0);
    // With std::nothrow, a failed allocation of the object yields null and the constructor is not
    // run; this covers only the storage of T itself, not what its constructor allocates. The
    // arguments keep the order id, priority, category, parent id, and since all four are plain
    // integers the compiler would not notice two of them being swapped. For id 83 the entry
    // Make<CActionTutorial, 18, eHEAP_CATEGORY_2D> evaluates CActionTutorial(83, 18,
    // eHEAP_CATEGORY_2D, parentId). T must derive publicly from CActionBase for the result to
    // convert to the pointer type held here.
    CActionBase* action = new (std::nothrow) T(id, Priority, Category, parentId);
    // The pop pairs with the push above and also runs when the allocation gave null, so a failed
    // build leaves the category stack as it was found. The pairing also lets factories nest: if a
    // constructor creates a further action, the inner Make pushes and pops its own category, and
    // the outer one is on top again for the rest of the outer constructor. An early return added
    // between the push and this line would leave the category in force for later allocations.
    vqd::heap_pop_category();
    // The pointer goes back unchecked and may be null. The factory keeps no copy of it, so from
    // here on the object is reachable only through what the caller stores or what the constructor
    // itself arranged.
    return action;
}

using vqd::eHEAP_CATEGORY_2D;
using vqd::eHEAP_CATEGORY_CHARA;
using vqd::eHEAP_CATEGORY_EFFECT;
using vqd::eHEAP_CATEGORY_INSTANCE;
using vqd::eHEAP_CATEGORY_MISSION;
using vqd::eHEAP_CATEGORY_MSG;
using vqd::eHEAP_CATEGORY_STAGE;
using vqd::eHEAP_CATEGORY_WANDERER;

}  // namespace

namespace ActionTypeTable {

// First id of each type's range. This table, HighId and Factory are parallel: index i means the
// same type in all three, so an insertion or removal has to be made at the same position in each.
// Too many values will not compile, but too few will: the tail is filled with zeros. If only this
// table were one value short, its last row would cover 0 to 311 and would answer for otherwise
// unused ids such as 6. A value dropped from the middle would shift every later row against the
// other two tables.
const int32_t LowId[kActionTypeCount] = {
    0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
    121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142,
    143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184,
    185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246, 247, 249,
    250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270,
    271, 272, 273, 274, 275, 276, 277, 278, 279, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301,
    302, 303, 304, 305, 306, 307, 308, 309, 310, 311,
};

// Last id of each type's range, inclusive. It equals LowId in every row but index 10, where LowId
// has 11 and this table has 27, so seventeen ids share one row and the other rows each match a
// single id. Those seventeen ids all build EntityManagementMethod with the same priority and
// category, and only the id handed to the constructor tells the objects apart. Ranges must not
// overlap: widening a row so that it reaches into a later one would hide the later type, because
// the search stops at the first match.
const int32_t HighId[kActionTypeCount] = {
    0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
    121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142,
    143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184,
    185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246, 247, 249,
    250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270,
    271, 272, 273, 274, 275, 276, 277, 278, 279, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301,
    302, 303, 304, 305, 306, 307, 308, 309, 310, 311,
};

// One function pointer per row, each an instantiation of Make with the type's priority and
// category built in. The trailing numbers are action ids, not indexes: id 83 is at index 66,
// because id 6 has no row and ids 11 to 27 share one, so the table must not be indexed by id.
// Instantiating Make needs the complete class, which is why the headers above are included. A
// class may serve several ids, as CActionCommonPopup does for 244 to 247; those entries are the
// same instantiation, so the pointer does not identify the id and the argument has to carry it.
const ActionFactory Factory[kActionTypeCount] = {
    Make<CActionRoot, 0, eHEAP_CATEGORY_INSTANCE>,  // 0
    Make<CActionMission, 8, eHEAP_CATEGORY_MISSION>,  // 1
    Make<CActionCamera, 6, eHEAP_CATEGORY_INSTANCE>,  // 2
    Make<CActionFighterManager, 14, eHEAP_CATEGORY_CHARA>,  // 3
    Make<MotionManager, 15, eHEAP_CATEGORY_CHARA>,  // 4
    Make<CActionCloth, 17, eHEAP_CATEGORY_CHARA>,  // 5
    Make<CActionStage, 12, eHEAP_CATEGORY_STAGE>,  // 7
    Make<CActionStageDraw, 13, eHEAP_CATEGORY_INSTANCE>,  // 8
    Make<CActionVisibleManager, 28, eHEAP_CATEGORY_INSTANCE>,  // 9
    Make<IActEntityManager, 11, eHEAP_CATEGORY_INSTANCE>,  // 10
    Make<EntityManagementMethod, 11, eHEAP_CATEGORY_INSTANCE>,  // 11-27
    Make<CActWandererPathGroupManager, 11, eHEAP_CATEGORY_WANDERER>,  // 28
    Make<CActWandererPathNodeManager, 11, eHEAP_CATEGORY_WANDERER>,  // 29
    Make<CActWandererPathEdgeManager, 11, eHEAP_CATEGORY_WANDERER>,  // 30
    Make<CActInvisibleManager, 11, eHEAP_CATEGORY_WANDERER>,  // 31
    Make<CActWallManager, 11, eHEAP_CATEGORY_WANDERER>,  // 32
    Make<CActPlacedEffectManager, 11, eHEAP_CATEGORY_WANDERER>,  // 33
    Make<CActSeamlessEncountSafetyRangeManager, 11, eHEAP_CATEGORY_WANDERER>,  // 34
    Make<CActionPtcMan, 21, eHEAP_CATEGORY_EFFECT>,  // 35
    Make<CActionEvent, 2, eHEAP_CATEGORY_INSTANCE>,  // 36
    Make<CCCC, 10, eHEAP_CATEGORY_MSG>,  // 37
    Make<CActionStageWarpEx, 10, eHEAP_CATEGORY_MSG>,  // 38
    Make<CActionTeam, 11, eHEAP_CATEGORY_WANDERER>,  // 39
    Make<CActionWandererManager, 14, eHEAP_CATEGORY_WANDERER>,  // 40
    Make<CActAfterImage, 23, eHEAP_CATEGORY_EFFECT>,  // 41
    Make<CActionPauseMan, 26, eHEAP_CATEGORY_INSTANCE>,  // 42
    Make<CActionPostEffect, 25, eHEAP_CATEGORY_2D>,  // 43
    Make<CActionDraw2dDepth, 25, eHEAP_CATEGORY_2D>,  // 44
    Make<CActTrackManager, 23, eHEAP_CATEGORY_EFFECT>,  // 45
    Make<CActBloodManager, 23, eHEAP_CATEGORY_EFFECT>,  // 46
    Make<CActRainManager, 23, eHEAP_CATEGORY_EFFECT>,  // 47
    Make<CActRain2Manager, 23, eHEAP_CATEGORY_EFFECT>,  // 48
    Make<CActRain3Manager, 23, eHEAP_CATEGORY_EFFECT>,  // 49
    Make<CActFrontRainManager, 23, eHEAP_CATEGORY_EFFECT>,  // 50
    Make<CActSnowManager, 23, eHEAP_CATEGORY_EFFECT>,  // 51
    Make<CActHazeManager, 23, eHEAP_CATEGORY_EFFECT>,  // 52
    Make<CActEffectEventPlay, 2, eHEAP_CATEGORY_EFFECT>,  // 53
    Make<CActThunder, 23, eHEAP_CATEGORY_EFFECT>,  // 54
    Make<CActEffectSea, 23, eHEAP_CATEGORY_EFFECT>,  // 55
    Make<CActEffectCloud, 23, eHEAP_CATEGORY_EFFECT>,  // 56
    Make<CActEffectProcedualMap, 7, eHEAP_CATEGORY_EFFECT>,  // 57
    Make<CActEffectUpdateManager, 21, eHEAP_CATEGORY_EFFECT>,  // 58
    Make<CActEffectIntroduction, 23, eHEAP_CATEGORY_EFFECT>,  // 59
    Make<CActionEffectHumanEventMan, 21, eHEAP_CATEGORY_EFFECT>,  // 60
    Make<CActionMovie, 18, eHEAP_CATEGORY_INSTANCE>,  // 61
    Make<CActionContinue, 18, eHEAP_CATEGORY_2D>,  // 62
    Make<CActionTitle, 18, eHEAP_CATEGORY_2D>,  // 63
    Make<CActionStartCaption, 18, eHEAP_CATEGORY_2D>,  // 64
    Make<CActionLoading, 18, eHEAP_CATEGORY_2D>,  // 65
    Make<CActionChapter, 18, eHEAP_CATEGORY_2D>,  // 66
    Make<CActionButton, 18, eHEAP_CATEGORY_2D>,  // 67
    Make<CActionEnemyGauge, 18, eHEAP_CATEGORY_2D>,  // 68
    Make<CActionGameOver, 18, eHEAP_CATEGORY_2D>,  // 69
    Make<CActionMap, 18, eHEAP_CATEGORY_2D>,  // 70
    Make<CActionStreetName, 18, eHEAP_CATEGORY_2D>,  // 71
    Make<CActionPress, 18, eHEAP_CATEGORY_2D>,  // 72
    Make<CActionItem, 18, eHEAP_CATEGORY_2D>,  // 73
    Make<CActionSpriteFileManager, 18, eHEAP_CATEGORY_2D>,  // 74
    Make<CActionMessage, 18, eHEAP_CATEGORY_2D>,  // 75
    Make<CActionBoard, 18, eHEAP_CATEGORY_2D>,  // 76
    Make<CActionShop, 18, eHEAP_CATEGORY_2D>,  // 77
    Make<CActionHomeWindow, 18, eHEAP_CATEGORY_2D>,  // 78
    Make<CActionMemcardWindow, 18, eHEAP_CATEGORY_2D>,  // 79
    Make<CActionItemExchangeWindow, 18, eHEAP_CATEGORY_2D>,  // 80
    Make<CActionMovieWindow, 18, eHEAP_CATEGORY_2D>,  // 81
    Make<CActionResult, 18, eHEAP_CATEGORY_2D>,  // 82
    Make<CActionTutorial, 18, eHEAP_CATEGORY_2D>,  // 83
    Make<CActionCoinLockerHazuro, 18, eHEAP_CATEGORY_2D>,  // 84
    Make<CActionCoinLockerPellun, 18, eHEAP_CATEGORY_2D>,  // 85
    Make<CActionMenuBg, 18, eHEAP_CATEGORY_2D>,  // 86
    Make<CActionItemExchangeYesNo, 18, eHEAP_CATEGORY_2D>,  // 87
    Make<CActionReturnYesNo, 18, eHEAP_CATEGORY_2D>,  // 88
    Make<CActionAlcoholGauge, 18, eHEAP_CATEGORY_2D>,  // 89
    Make<CActionTimeLimit, 18, eHEAP_CATEGORY_2D>,  // 90
    Make<CActionUltimateBox, 18, eHEAP_CATEGORY_2D>,  // 91
    Make<CActionStaffroll, 18, eHEAP_CATEGORY_2D>,  // 92
    Make<CActionSpecialCounter, 18, eHEAP_CATEGORY_2D>,  // 93
    Make<CActionOneSheet, 18, eHEAP_CATEGORY_2D>,  // 94
    Make<CActionFirstLoad, 8, eHEAP_CATEGORY_INSTANCE>,  // 95
    Make<CActionUltimateResult, 18, eHEAP_CATEGORY_2D>,  // 96
    Make<CActionTurnPage, 18, eHEAP_CATEGORY_2D>,  // 97
    Make<CActionCorrelationDiagram, 18, eHEAP_CATEGORY_2D>,  // 98
    Make<CActionPicSel, 18, eHEAP_CATEGORY_2D>,  // 99
    Make<CActionMinigameCabaret, 9, eHEAP_CATEGORY_INSTANCE>,  // 100
    Make<CActionDisposeManager, 8, eHEAP_CATEGORY_INSTANCE>,  // 101
    Make<CActionSelectPause, 27, eHEAP_CATEGORY_INSTANCE>,  // 102
    Make<CActionItemWindow, 26, eHEAP_CATEGORY_INSTANCE>,  // 103
    Make<CActionPauseRoot, 26, eHEAP_CATEGORY_INSTANCE>,  // 104
    Make<CActionPauseRootMinigame, 26, eHEAP_CATEGORY_INSTANCE>,  // 105
    Make<CActionPauseItemYesNo, 26, eHEAP_CATEGORY_INSTANCE>,  // 106
    Make<CActionPauseItemNoUse, 26, eHEAP_CATEGORY_INSTANCE>,  // 107
    Make<CActionGaugeManager, 18, eHEAP_CATEGORY_2D>,  // 110
    Make<CActionPopupManager, 18, eHEAP_CATEGORY_2D>,  // 111
    Make<CActionHActManager, 24, eHEAP_CATEGORY_INSTANCE>,  // 112
    Make<CActionHActQuiz, 24, eHEAP_CATEGORY_INSTANCE>,  // 113
    Make<CActionHActCounter, 24, eHEAP_CATEGORY_INSTANCE>,  // 114
    Make<CActionDraw2D, 28, eHEAP_CATEGORY_2D>,  // 115
    Make<CActionCameraManager, 1, eHEAP_CATEGORY_INSTANCE>,  // 116
    Make<CActionAbility, 19, eHEAP_CATEGORY_INSTANCE>,  // 117
    Make<CActionEffectFinishBattle, 18, eHEAP_CATEGORY_INSTANCE>,  // 118
    Make<CActSndstreamRangeManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 119
    Make<CActSndGayaRangeManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 120
    Make<CActionShowPubManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 121
    Make<CActionSHLightManager, 8, eHEAP_CATEGORY_CHARA>,  // 122
    Make<CActionIconManager, 3, eHEAP_CATEGORY_INSTANCE>,  // 123
    Make<CActionSoundGayaManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 124
    Make<CActLightManager, 27, eHEAP_CATEGORY_INSTANCE>,  // 125
    Make<CActionSoundSEManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 126
    Make<CActionSoundBGMManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 127
    Make<CActionLightAnimation, 23, eHEAP_CATEGORY_INSTANCE>,  // 128
    Make<CActionCrowdManager, 14, eHEAP_CATEGORY_CHARA>,  // 129
    Make<CActionTougijyoInfomation, 18, eHEAP_CATEGORY_2D>,  // 130
    Make<CActionColosseumHumanInfo, 8, eHEAP_CATEGORY_INSTANCE>,  // 132
    Make<CActionColosseumTagInfo, 8, eHEAP_CATEGORY_INSTANCE>,  // 133
    Make<CActionTougijyoResult, 18, eHEAP_CATEGORY_2D>,  // 134
    Make<CActionColosseumSelect, 18, eHEAP_CATEGORY_2D>,  // 135
    Make<CActionColosseumSE, 18, eHEAP_CATEGORY_INSTANCE>,  // 136
    Make<CActionMsgPicture, 18, eHEAP_CATEGORY_2D>,  // 137
    Make<CActionMsgTelop, 18, eHEAP_CATEGORY_2D>,  // 138
    Make<CActionRandomEncount, 8, eHEAP_CATEGORY_INSTANCE>,  // 139
    Make<CActionEncountMission, 8, eHEAP_CATEGORY_INSTANCE>,  // 140
    Make<CActionMinigameBet, 18, eHEAP_CATEGORY_2D>,  // 141
    Make<CMsgMoneyInput, 18, eHEAP_CATEGORY_MSG>,  // 142
    Make<CActCabaretManager, 9, eHEAP_CATEGORY_INSTANCE>,  // 143
    Make<CActCabaretHeart, 9, eHEAP_CATEGORY_INSTANCE>,  // 144
    Make<CActCabaretHeatEyes, 9, eHEAP_CATEGORY_INSTANCE>,  // 145
    Make<CActionMenuDecoManager, 18, eHEAP_CATEGORY_2D>,  // 146
    Make<CActionTaxiMap, 18, eHEAP_CATEGORY_2D>,  // 147
    Make<CActionShogiEnemySelect, 18, eHEAP_CATEGORY_INSTANCE>,  // 148
    Make<CActionShogiPresent, 18, eHEAP_CATEGORY_INSTANCE>,  // 149
    Make<CActionMissionExplanation, 18, eHEAP_CATEGORY_2D>,  // 150
    Make<CActionDrawMesh, 12, eHEAP_CATEGORY_INSTANCE>,  // 151
    Make<CActionInstall, 8, eHEAP_CATEGORY_INSTANCE>,  // 152
    Make<CActionSoundReloadPackManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 153
    Make<CActionPreBtlCamMotion, 6, eHEAP_CATEGORY_INSTANCE>,  // 154
    Make<CActionPreBtlCamAuto, 6, eHEAP_CATEGORY_INSTANCE>,  // 155
    Make<CActionPreBtlCamConnect, 6, eHEAP_CATEGORY_INSTANCE>,  // 156
    Make<CActionPreBtlCamMotion, 6, eHEAP_CATEGORY_INSTANCE>,  // 157
    Make<CActionPreloadMotionCam, 6, eHEAP_CATEGORY_INSTANCE>,  // 158
    Make<CActArmsDispose, 11, eHEAP_CATEGORY_INSTANCE>,  // 159
    Make<CActStalkerPosManager, 11, eHEAP_CATEGORY_INSTANCE>,  // 160
    Make<CActInterestManager, 11, eHEAP_CATEGORY_INSTANCE>,  // 161
    Make<CActionItemGetWindow, 18, eHEAP_CATEGORY_2D>,  // 162
    Make<CActionGaugeTimer, 18, eHEAP_CATEGORY_2D>,  // 163
    Make<CActionGaugeView, 26, eHEAP_CATEGORY_INSTANCE>,  // 164
    Make<CActionArrow, 18, eHEAP_CATEGORY_INSTANCE>,  // 165
    Make<CActBattleAreaLimitWall, 11, eHEAP_CATEGORY_WANDERER>,  // 166
    Make<CActionSoundSphereManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 167
    Make<CActionMapManager, 18, eHEAP_CATEGORY_2D>,  // 168
    Make<CActionSignalManager, 23, eHEAP_CATEGORY_INSTANCE>,  // 169
    Make<CActionBigScreen, 12, eHEAP_CATEGORY_INSTANCE>,  // 170
    Make<CActionEncountPreload, 8, eHEAP_CATEGORY_INSTANCE>,  // 171
    Make<CActionMovieTexManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 172
    Make<CActionCellular, 18, eHEAP_CATEGORY_2D>,  // 173
    Make<CActInterestGroupManager, 11, eHEAP_CATEGORY_INSTANCE>,  // 174
    Make<CActionMailDisplay, 18, eHEAP_CATEGORY_2D>,  // 175
    Make<CActionTenkeiSelect, 18, eHEAP_CATEGORY_2D>,  // 176
    Make<CActionMssgMan, 9, eHEAP_CATEGORY_INSTANCE>,  // 177
    Make<CActionMssgGame, 9, eHEAP_CATEGORY_INSTANCE>,  // 178
    Make<CActionMssgPointCard, 9, eHEAP_CATEGORY_INSTANCE>,  // 179
    Make<CActionMgBcMan, 9, eHEAP_CATEGORY_INSTANCE>,  // 180
    Make<CActionMgBcGame, 9, eHEAP_CATEGORY_INSTANCE>,  // 181
    Make<CActionMgBcZoZorirMask, 23, eHEAP_CATEGORY_INSTANCE>,  // 182
    Make<CActionGolfPresent, 18, eHEAP_CATEGORY_2D>,  // 183
    Make<CActionSoundTalkPackManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 184
    Make<CActScreenEffectUpDateTop, 0, eHEAP_CATEGORY_EFFECT>,  // 185
    Make<CActScreenEffectUpDateEnd, 28, eHEAP_CATEGORY_EFFECT>,  // 186
    Make<CActAdStreamUpDate, 28, eHEAP_CATEGORY_INSTANCE>,  // 187
    Make<CActNpSignIn, 8, eHEAP_CATEGORY_INSTANCE>,  // 188
    Make<CActionChase, 22, eHEAP_CATEGORY_INSTANCE>,  // 189
    Make<CActionColosseumStart, 18, eHEAP_CATEGORY_2D>,  // 190
    Make<CActionTrophyInstall, 8, eHEAP_CATEGORY_INSTANCE>,  // 191
    Make<CActionTimer, 8, eHEAP_CATEGORY_INSTANCE>,  // 192
    Make<CActionTimer, 8, eHEAP_CATEGORY_INSTANCE>,  // 193
    Make<CActionHitman, 18, eHEAP_CATEGORY_2D>,  // 194
    Make<CActionChaseSelect, 18, eHEAP_CATEGORY_INSTANCE>,  // 195
    Make<CActionTougijyoStarPoint, 18, eHEAP_CATEGORY_2D>,  // 196
    Make<CActionSuperstar, 8, eHEAP_CATEGORY_INSTANCE>,  // 197
    Make<CActionCostumeChange, 18, eHEAP_CATEGORY_2D>,  // 198
    Make<CActionItemIconMove, 18, eHEAP_CATEGORY_2D>,  // 199
    Make<CActionOnedariGauge, 18, eHEAP_CATEGORY_2D>,  // 200
    Make<CActionItemExpansion, 18, eHEAP_CATEGORY_2D>,  // 201
    Make<CActionPatch, 18, eHEAP_CATEGORY_INSTANCE>,  // 202
    Make<CActionTenkeiBlog, 18, eHEAP_CATEGORY_2D>,  // 203
    Make<CActionChaseHodan, 22, eHEAP_CATEGORY_INSTANCE>,  // 204
    Make<CActionTougijyoCaption, 18, eHEAP_CATEGORY_2D>,  // 205
    Make<CActionChaseExplanation, 18, eHEAP_CATEGORY_INSTANCE>,  // 206
    Make<CActionFirstPersonCursor, 18, eHEAP_CATEGORY_2D>,  // 207
    Make<CActionTougijyoCseTex, 18, eHEAP_CATEGORY_2D>,  // 208
    Make<CActionIF7, 8, eHEAP_CATEGORY_INSTANCE>,  // 209
    Make<CActionIF7Effect, 0, eHEAP_CATEGORY_INSTANCE>,  // 210
    Make<CActionIF7GaugeManager, 18, eHEAP_CATEGORY_2D>,  // 211
    Make<CActionSurvivalTagManager, 18, eHEAP_CATEGORY_INSTANCE>,  // 212
    Make<CSearchPointManager, 11, eHEAP_CATEGORY_INSTANCE>,  // 213
    Make<CActionItemModelWindow, 18, eHEAP_CATEGORY_INSTANCE>,  // 214
    Make<CActionItemDartsWindow, 18, eHEAP_CATEGORY_INSTANCE>,  // 215
    Make<CActionTougijyoAllStarTournament, 18, eHEAP_CATEGORY_INSTANCE>,  // 216
    Make<CActionSurvivalBattleManager, 8, eHEAP_CATEGORY_INSTANCE>,  // 217
    Make<CActionSurvivalTagHodan, 8, eHEAP_CATEGORY_INSTANCE>,  // 218
    Make<CActionExtra, 18, eHEAP_CATEGORY_2D>,  // 219
    Make<CActionSurvivalCaption, 18, eHEAP_CATEGORY_2D>,  // 220
    Make<CActionSurvivalBattleFinishYesNo, 18, eHEAP_CATEGORY_2D>,  // 221
    Make<CActionSurvivalBattleResult, 18, eHEAP_CATEGORY_2D>,  // 222
    Make<CActionSurvivalOnigokkoResult, 18, eHEAP_CATEGORY_2D>,  // 223
    Make<CActionCabaikuManager, 9, eHEAP_CATEGORY_INSTANCE>,  // 224
    Make<CActionTougijyoAllStarResult, 18, eHEAP_CATEGORY_2D>,  // 225
    Make<CActionSurvivalTagHelp, 26, eHEAP_CATEGORY_INSTANCE>,  // 226
    Make<CActionTutorialRetryYesNo, 18, eHEAP_CATEGORY_2D>,  // 227
    Make<CActionColosseumManager, 8, eHEAP_CATEGORY_INSTANCE>,  // 228
    Make<CActionSoundSysManager, 20, eHEAP_CATEGORY_INSTANCE>,  // 229
    Make<CActionInstallProgress, 18, eHEAP_CATEGORY_2D>,  // 230
    Make<CActionDelusion, 21, eHEAP_CATEGORY_EFFECT>,  // 231
    Make<CActionDelusionCtrl, 21, eHEAP_CATEGORY_EFFECT>,  // 232
    Make<CActFaceSpecialFileManager, 0, eHEAP_CATEGORY_CHARA>,  // 233
    Make<CActionDrawBigPicture, 18, eHEAP_CATEGORY_2D>,  // 234
    Make<CActionEffectReturn, 18, eHEAP_CATEGORY_2D>,  // 235
    Make<CActionGolfGearSelect, 18, eHEAP_CATEGORY_2D>,  // 236
    Make<CActionGolfScore, 18, eHEAP_CATEGORY_2D>,  // 237
    Make<CActionPachiInstall, 9, eHEAP_CATEGORY_INSTANCE>,  // 238
    Make<CActionEquipCheck, 18, eHEAP_CATEGORY_2D>,  // 239
    Make<CActionEventKan, 18, eHEAP_CATEGORY_2D>,  // 240
    Make<CActionPlaygoPopup, 8, eHEAP_CATEGORY_INSTANCE>,  // 241
    Make<CActionLoadGame, 18, eHEAP_CATEGORY_2D>,  // 243
    Make<CActionCommonPopup, 2, eHEAP_CATEGORY_INSTANCE>,  // 244
    Make<CActionCommonPopup, 2, eHEAP_CATEGORY_INSTANCE>,  // 245
    Make<CActionCommonPopup, 2, eHEAP_CATEGORY_INSTANCE>,  // 246
    Make<CActionCommonPopup, 2, eHEAP_CATEGORY_INSTANCE>,  // 247
    Make<CActionPUID, 8, eHEAP_CATEGORY_INSTANCE>,  // 249
    Make<CActionDB, 8, eHEAP_CATEGORY_INSTANCE>,  // 250
    Make<CActionMini01Cabaret, 9, eHEAP_CATEGORY_INSTANCE>,  // 251
    Make<CActionMini02CabaIkusei, 9, eHEAP_CATEGORY_INSTANCE>,  // 252
    Make<CActionMini03Massage, 9, eHEAP_CATEGORY_INSTANCE>,  // 253
    Make<CActionMini04Darts, 9, eHEAP_CATEGORY_INSTANCE>,  // 254
    Make<CActionMini05Billiard, 9, eHEAP_CATEGORY_INSTANCE>,  // 255
    Make<CActionMini06Karaoke, 9, eHEAP_CATEGORY_INSTANCE>,  // 256
    Make<CActionMini07Bowling, 9, eHEAP_CATEGORY_INSTANCE>,  // 257
    Make<CActionMini08Tintiro, 9, eHEAP_CATEGORY_INSTANCE>,  // 258
    Make<CActionMini09Chohan, 9, eHEAP_CATEGORY_INSTANCE>,  // 259
    Make<CActionMini10Hanafuda, 9, eHEAP_CATEGORY_INSTANCE>,  // 260
    Make<CActionMini11Roulette, 9, eHEAP_CATEGORY_INSTANCE>,  // 261
    Make<CActionMini12Poker, 9, eHEAP_CATEGORY_INSTANCE>,  // 262
    Make<CActionMini13BlackJack, 9, eHEAP_CATEGORY_INSTANCE>,  // 263
    Make<CActionMini14Klimbo, 9, eHEAP_CATEGORY_INSTANCE>,  // 264
    Make<CActionMini14Klimbo_selector, 9, eHEAP_CATEGORY_INSTANCE>,  // 265
    Make<CActionMini15Quelbo, 9, eHEAP_CATEGORY_INSTANCE>,  // 266
    Make<CActionMini16Shogi, 9, eHEAP_CATEGORY_INSTANCE>,  // 267
    Make<CActionMini17Mahjong, 9, eHEAP_CATEGORY_INSTANCE>,  // 268
    Make<CActionMini18BattingCenter, 9, eHEAP_CATEGORY_INSTANCE>,  // 269
    Make<CActionMini19Golf, 9, eHEAP_CATEGORY_INSTANCE>,  // 270
    Make<CActionMini20Ramen, 9, eHEAP_CATEGORY_INSTANCE>,  // 271
    Make<CActionMini25Oichokabu, 9, eHEAP_CATEGORY_INSTANCE>,  // 272
    Make<CActionMini26Shooting, 9, eHEAP_CATEGORY_INSTANCE>,  // 273
    Make<CActionMini27Fishing, 9, eHEAP_CATEGORY_INSTANCE>,  // 274
    Make<CActionMini28Pachi, 9, eHEAP_CATEGORY_INSTANCE>,  // 275
    Make<CActionMini29TableTennis, 9, eHEAP_CATEGORY_INSTANCE>,  // 276
    Make<CActionMini30Bakara, 9, eHEAP_CATEGORY_INSTANCE>,  // 277
    Make<CActionMini31Shooting2, 9, eHEAP_CATEGORY_INSTANCE>,  // 278
    Make<CActionMini32BoatChase, 9, eHEAP_CATEGORY_INSTANCE>,  // 279
    Make<CActStalkerManager, 23, eHEAP_CATEGORY_INSTANCE>,  // 290
    Make<CActionFighterTrainingBase, 23, eHEAP_CATEGORY_INSTANCE>,  // 291
    Make<CActionFighterTrainingMain, 8, eHEAP_CATEGORY_INSTANCE>,  // 292
    Make<CActionFT_FarmMenu, 8, eHEAP_CATEGORY_INSTANCE>,  // 293
    Make<CActionFT_FarmStateWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 294
    Make<CActionFT_HumanWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 295
    Make<CActionFT_MessageWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 296
    Make<CActionFT_MoneyWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 297
    Make<CActionFT_RegularMenu, 8, eHEAP_CATEGORY_INSTANCE>,  // 298
    Make<CActionFT_ResultMenu, 8, eHEAP_CATEGORY_INSTANCE>,  // 299
    Make<CActionFT_Schedule, 8, eHEAP_CATEGORY_INSTANCE>,  // 300
    Make<CActionFT_SkillWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 301
    Make<CActionFT_SpecialMenu, 8, eHEAP_CATEGORY_INSTANCE>,  // 302
    Make<CActionFT_ScheduleExecWindow, 8, eHEAP_CATEGORY_INSTANCE>,  // 303
    Make<CActionFT_FarmUpdate, 8, eHEAP_CATEGORY_INSTANCE>,  // 304
    Make<CActionFT_PersonalInfo, 8, eHEAP_CATEGORY_INSTANCE>,  // 305
    Make<CActionFT_DiscripleInfo, 8, eHEAP_CATEGORY_INSTANCE>,  // 306
    Make<CActionFT_Comment, 8, eHEAP_CATEGORY_INSTANCE>,  // 307
    Make<CActionFT_LearnHactSelect, 8, eHEAP_CATEGORY_INSTANCE>,  // 308
    Make<CActionFT_BTLManager, 8, eHEAP_CATEGORY_INSTANCE>,  // 309
    Make<CActionFT_BTLCse, 8, eHEAP_CATEGORY_INSTANCE>,  // 310
    Make<CActionColosseumExtra, 8, eHEAP_CATEGORY_INSTANCE>,  // 311
};

}  // namespace ActionTypeTable

// Builds a new action for an id by finding the row whose range holds it and calling that row's
// factory. The parent is used only for its id, which is passed on as a number; a null parent is
// allowed and becomes kActionNoParent. Nothing here looks for an existing action with the same id,
// so two calls with the same id run the factory twice. Nor does this function register the result
// or attach it to the parent object; any such step lies with the constructor or the caller.
CActionBase* CreateAction(int32_t id, CActionBase* parent) {
    // The rows are tried from the front because an id cannot be turned into an index directly: ids
    // have gaps and one row spans several. The search relies on the ranges being disjoint rather
    // than on their being sorted, and it goes through all rows before giving up on an unknown id.
    // Its cost is a few integer comparisons per row, and it is paid again on every creation, since
    // no result is remembered.
    for (int32_t i = 0; i < kActionTypeCount; ++i) {
        // Both ends count as inside. For id 20, rows 0 to 9 fail because their upper ends are at
        // most 10, then row 10 passes with 11 <= 20 and 27 >= 20, and its factory receives 20
        // rather than the range's first id. Id 27 still belongs to that row, while 28 goes on to
        // row 11. The parent's id is read before the factory is entered, so that happens before
        // the new type's heap category is pushed.
        if (ActionTypeTable::LowId[i] <= id && ActionTypeTable::HighId[i] >= id)
            return ActionTypeTable::Factory[i](id, parent != nullptr ? parent->GetId() : kActionNoParent);
    }
    // Reached when no range holds the id: a negative id, one above 311, or one in a gap (6, 108,
    // 109, 131, 242, 248 and 280 to 289). A known id can give null as well, when the factory could
    // not allocate the object, so a caller cannot tell the two cases apart from the result and has
    // to test it before use. A new type given one of the gap ids needs a row in all three tables
    // and a matching kActionTypeCount.
    return nullptr;
}
