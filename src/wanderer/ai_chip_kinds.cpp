/*
 * Builds chips of many kinds through parameterless functions with one shared signature, so that a
 * table can hold their addresses and a caller can create a chip without knowing its class.
 * CreateAIChipOfKind does the common work: it takes a pool block, runs the constructor, records
 * the last-created chip and writes the kind code and owner. The current owner therefore has to be
 * set before a creator is called. A creator links the chip into no queue; that is left to its
 * caller, usually through the runner's pending lists.
 */
#include "src/wanderer/ai_chip_kinds.h"

#include "src/wanderer/ai_chip_follow.h"

// Idle's code 0 is also the default of m_kind, so a zero there does not prove that a creator ran.
// The chip starts with m_idleMode 0, which is neither of its two modes, until Begin, BeginByName
// or BeginDefault chooses one.
AIChip* CreateAIChipIdle() { return CreateAIChipOfKind<AIChip_Idle>(AIChip_Idle::kKind); }
AIChip* CreateAIChipRunToEntity() { return CreateAIChipOfKind<AIChip_RunToEntity>(AIChip_RunToEntity::kKind); }
AIChip* CreateAIChipApproach() { return CreateAIChipOfKind<AIChip_Approach>(AIChip_Approach::kKind); }
// m_owner is copied from CurrentOwner() during the call. When the current entity is no human the
// chip is still built, with a null m_owner.
AIChip* CreateAIChipReturnHome() { return CreateAIChipOfKind<AIChip_ReturnHome>(AIChip_ReturnHome::kKind); }
AIChip* CreateAIChipNavi() { return CreateAIChipOfKind<AIChip_Navi>(AIChip_Navi::kKind); }
AIChip* CreateAIChipSetScenarioState() { return CreateAIChipOfKind<AIChip_SetScenarioState>(AIChip_SetScenarioState::kKind); }
AIChip* CreateAIChipTalk() { return CreateAIChipOfKind<AIChip_Talk>(AIChip_Talk::kKind); }
AIChip* CreateAIChipRandomEncountApproach() { return CreateAIChipOfKind<AIChip_RandomEncountApproach>(AIChip_RandomEncountApproach::kKind); }
AIChip* CreateAIChipWalkToEntity() { return CreateAIChipOfKind<AIChip_WalkToEntity>(AIChip_WalkToEntity::kKind); }
AIChip* CreateAIChipTalkSmoking() { return CreateAIChipOfKind<AIChip_TalkSmoking>(AIChip_TalkSmoking::kKind); }
AIChip* CreateAIChipAdvActEscape() { return CreateAIChipOfKind<AIChip_AdvActEscape>(AIChip_AdvActEscape::kKind); }
AIChip* CreateAIChipEncountAround() { return CreateAIChipOfKind<AIChip_EncountAround>(AIChip_EncountAround::kKind); }
AIChip* CreateAIChipBarker() { return CreateAIChipOfKind<AIChip_Barker>(AIChip_Barker::kKind); }
AIChip* CreateAIChipSmokingEncountApproach() { return CreateAIChipOfKind<AIChip_SmokingEncountApproach>(AIChip_SmokingEncountApproach::kKind); }
AIChip* CreateAIChipEncountIdle() { return CreateAIChipOfKind<AIChip_EncountIdle>(AIChip_EncountIdle::kKind); }
AIChip* CreateAIChipSign() { return CreateAIChipOfKind<AIChip_Sign>(AIChip_Sign::kKind); }
AIChip* CreateAIChipPickpocket() { return CreateAIChipOfKind<AIChip_Pickpocket>(AIChip_Pickpocket::kKind); }
AIChip* CreateAIChipHato() { return CreateAIChipOfKind<AIChip_Hato>(AIChip_Hato::kKind); }
// Every creation replaces LastCreated(), so code that makes a leader and then a member has to keep
// the leader's returned pointer.
AIChip* CreateAIChipButukariLeader() { return CreateAIChipOfKind<AIChip_ButukariLeader>(AIChip_ButukariLeader::kKind); }
AIChip* CreateAIChipButukariMember() { return CreateAIChipOfKind<AIChip_ButukariMember>(AIChip_ButukariMember::kKind); }
AIChip* CreateAIChipScenarioBTLWaller() { return CreateAIChipOfKind<AIChip_ScenarioBTLWaller>(AIChip_ScenarioBTLWaller::kKind); }
AIChip* CreateAIChipArowana() { return CreateAIChipOfKind<AIChip_Arowana>(AIChip_Arowana::kKind); }
AIChip* CreateAIChipBrokerWait() { return CreateAIChipOfKind<AIChip_BrokerWait>(AIChip_BrokerWait::kKind); }
AIChip* CreateAIChipBrokerWalk() { return CreateAIChipOfKind<AIChip_BrokerWalk>(AIChip_BrokerWalk::kKind); }
AIChip* CreateAIChipShowPub() { return CreateAIChipOfKind<AIChip_ShowPub>(AIChip_ShowPub::kKind); }
AIChip* CreateAIChipFall() { return CreateAIChipOfKind<AIChip_Fall>(AIChip_Fall::kKind); }
AIChip* CreateAIChipKarasu() { return CreateAIChipOfKind<AIChip_Karasu>(AIChip_Karasu::kKind); }
AIChip* CreateAIChipBalloon() { return CreateAIChipOfKind<AIChip_Balloon>(AIChip_Balloon::kKind); }
AIChip* CreateAIChipStalkHaveBag() { return CreateAIChipOfKind<AIChip_StalkHaveBag>(AIChip_StalkHaveBag::kKind); }
// The class and the kind code are separate arguments and a mismatch would compile: AIChip_Cat with
// AIChip_Dog::kKind would give a cat chip that reports itself as a dog. Keep the same class in
// both places.
AIChip* CreateAIChipCat() { return CreateAIChipOfKind<AIChip_Cat>(AIChip_Cat::kKind); }
AIChip* CreateAIChipDog() { return CreateAIChipOfKind<AIChip_Dog>(AIChip_Dog::kKind); }
AIChip* CreateAIChipCha06KorvNavi() { return CreateAIChipOfKind<AIChip_Cha06KorvNavi>(AIChip_Cha06KorvNavi::kKind); }
AIChip* CreateAIChipReturnHomeLater() { return CreateAIChipOfKind<AIChip_ReturnHomeLater>(AIChip_ReturnHomeLater::kKind); }
AIChip* CreateAIChipScenarioBTLWallerNoBibiri() { return CreateAIChipOfKind<AIChip_ScenarioBTLWallerNoBibiri>(AIChip_ScenarioBTLWallerNoBibiri::kKind); }
AIChip* CreateAIChipNaviHaveBag() { return CreateAIChipOfKind<AIChip_NaviHaveBag>(AIChip_NaviHaveBag::kKind); }
AIChip* CreateAIChipDashToEntity() { return CreateAIChipOfKind<AIChip_DashToEntity>(AIChip_DashToEntity::kKind); }
AIChip* CreateAIChipTroskReferee() { return CreateAIChipOfKind<AIChip_TroskReferee>(AIChip_TroskReferee::kKind); }
// With all 1024 blocks taken, operator new answers null and the constructor is skipped.
// LastCreated() is written before the null check, so it becomes null too instead of still naming
// an earlier chip.
AIChip* CreateAIChipDamageWalkToEntity() { return CreateAIChipOfKind<AIChip_DamageWalkToEntity>(AIChip_DamageWalkToEntity::kKind); }
AIChip* CreateAIChipDamageRunToEntity() { return CreateAIChipOfKind<AIChip_DamageRunToEntity>(AIChip_DamageRunToEntity::kKind); }
AIChip* CreateAIChipTagHunter() { return CreateAIChipOfKind<AIChip_TagHunter>(AIChip_TagHunter::kKind); }
AIChip* CreateAIChipDrovsCook() { return CreateAIChipOfKind<AIChip_DrovsCook>(AIChip_DrovsCook::kKind); }
AIChip* CreateAIChipDummyIdle() { return CreateAIChipOfKind<AIChip_DummyIdle>(AIChip_DummyIdle::kKind); }
AIChip* CreateAIChipCHA01Tamsel() { return CreateAIChipOfKind<AIChip_CHA01Tamsel>(AIChip_CHA01Tamsel::kKind); }
AIChip* CreateAIChipTroskWalkToEntity() { return CreateAIChipOfKind<AIChip_TroskWalkToEntity>(AIChip_TroskWalkToEntity::kKind); }
AIChip* CreateAIChipNPCAudience() { return CreateAIChipOfKind<AIChip_NPCAudience>(AIChip_NPCAudience::kKind); }
AIChip* CreateAIChipScatterLeader() { return CreateAIChipOfKind<AIChip_ScatterLeader>(AIChip_ScatterLeader::kKind); }
AIChip* CreateAIChipScatterMember() { return CreateAIChipOfKind<AIChip_ScatterMember>(AIChip_ScatterMember::kKind); }
// Instantiating the template needs the complete class and checks its size: a kind that grows past
// 544 bytes stops the build here.
AIChip* CreateAIChipMoveToEntity() { return CreateAIChipOfKind<AIChip_MoveToEntity>(AIChip_MoveToEntity::kKind); }
AIChip* CreateAIChipWait() { return CreateAIChipOfKind<AIChip_Wait>(AIChip_Wait::kKind); }
AIChip* CreateAIChipPoliceCheckup() { return CreateAIChipOfKind<AIChip_PoliceCheckup>(AIChip_PoliceCheckup::kKind); }
AIChip* CreateAIChipProwl() { return CreateAIChipOfKind<AIChip_Prowl>(AIChip_Prowl::kKind); }
AIChip* CreateAIChipMinegawaTrace() { return CreateAIChipOfKind<AIChip_MinegawaTrace>(AIChip_MinegawaTrace::kKind); }
AIChip* CreateAIChipFixedAudience() { return CreateAIChipOfKind<AIChip_FixedAudience>(AIChip_FixedAudience::kKind); }
AIChip* CreateAIChipAttackWaller() { return CreateAIChipOfKind<AIChip_AttackWaller>(AIChip_AttackWaller::kKind); }
AIChip* CreateAIChipPoliceIdle() { return CreateAIChipOfKind<AIChip_PoliceIdle>(AIChip_PoliceIdle::kKind); }
// CreateAIChip cannot reach this kind by number: its code is 79, the numbered table ends at 61,
// and AIChipCreationType(79) answers -1. Code that wants such a chip calls the creator directly.
AIChip* CreateAIChipFadeOut() { return CreateAIChipOfKind<AIChip_FadeOut>(AIChip_FadeOut::kKind); }
AIChip* CreateAIChipSPWaller() { return CreateAIChipOfKind<AIChip_SPWaller>(AIChip_SPWaller::kKind); }
AIChip* CreateAIChipFadeIn() { return CreateAIChipOfKind<AIChip_FadeIn>(AIChip_FadeIn::kKind); }
AIChip* CreateAIChipPairSlave() { return CreateAIChipOfKind<AIChip_PairSlave>(AIChip_PairSlave::kKind); }
AIChip* CreateAIChipBoozerSupport() { return CreateAIChipOfKind<AIChip_BoozerSupport>(AIChip_BoozerSupport::kKind); }
AIChip* CreateAIChipWanderingMaster() { return CreateAIChipOfKind<AIChip_WanderingMaster>(AIChip_WanderingMaster::kKind); }
AIChip* CreateAIChipTurn() { return CreateAIChipOfKind<AIChip_Turn>(AIChip_Turn::kKind); }
AIChip* CreateAIChipLookAt() { return CreateAIChipOfKind<AIChip_LookAt>(AIChip_LookAt::kKind); }
// AddPendingChild, AddPendingAppend and AddPendingPush delete the chip when their list already
// holds 16, so a caller must drop its pointer after a false answer.
AIChip* CreateAIChipEmpty() { return CreateAIChipOfKind<AIChip_Empty>(AIChip_Empty::kKind); }
AIChip* CreateAIChipInSight() { return CreateAIChipOfKind<AIChip_InSight>(AIChip_InSight::kKind); }
AIChip* CreateAIChipOutOfSight() { return CreateAIChipOfKind<AIChip_OutOfSight>(AIChip_OutOfSight::kKind); }
AIChip* CreateAIChipOutOfRange() { return CreateAIChipOfKind<AIChip_OutOfRange>(AIChip_OutOfRange::kKind); }
AIChip* CreateAIChipIsStuck() { return CreateAIChipOfKind<AIChip_IsStuck>(AIChip_IsStuck::kKind); }
// Goes through the class's own Create, so chips made by number and chips made by code that knows
// the class are built in one place.
AIChip* CreateAIChipStalk() { return AIChip_Stalk::Create(); }
AIChip* CreateAIChipScenarioBTLWallerMain() { return AIChip_ScenarioBTLWallerMain::Create(); }

// Returns the concrete type so that code setting the chip up reaches its members without a cast.
// CreateAIChipScenarioBTLWallerMain passes the same pointer on as an AIChip, and a null from a
// full pool stays null.
AIChip_ScenarioBTLWallerMain* AIChip_ScenarioBTLWallerMain::Create() {
    return CreateAIChipOfKind<AIChip_ScenarioBTLWallerMain>(kKind);
}
