// The scene passes: one object per pass index that draws the pass from the action manager's frame
// copy of its node list. Minimal for now: the passes draw nothing.
#pragma once

#include <cstdint>

class CSceneBase {
public:
    explicit CSceneBase(int32_t pass) : m_pass(pass), m_mask(1u << pass) {}
    virtual ~CSceneBase() = default;
    virtual void Render() { RenderPass(); }
    void RenderPass() {}
    int32_t GetPass() const { return m_pass; }
    uint32_t GetMask() const { return m_mask; }

private:
    int32_t m_pass;
    uint32_t m_mask;
};

class CScene2D : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneShadowmap : public CSceneBase { public: using CSceneBase::CSceneBase; };
class CSceneOpaque : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneSort : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneReflection : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneEffect : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneResolve : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneEffectRefraction : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CScenePostEffect : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
class CSceneDraw2dDepth : public CSceneBase { public: using CSceneBase::CSceneBase; void Render() override {} };
