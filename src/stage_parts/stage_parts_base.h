// The model-array template family: a stage part that shows copies of one stage mesh at the points of its
// record. CStagePartsBase<TModel> is the part, CStagePartsBaseSingleAttribute<TModel> the variant for
// meshes drawn with one shared material where possible, CStagePartsBaseGeometry<TModel> the geometry that
// owns the model array and forwards every pass to it, and CStagePartsBaseSortGeometry<TModel> one extra
// geometry per model for the depth-sorted passes. TModel derives from CStagePartsSimpleDrawModel.
#pragma once

#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_model.h"

template <class TModel>
class CStagePartsBaseSortGeometry : public CStagePartsGeometry {
public:
    int32_t IsVisible(int32_t) override { return m_model != nullptr ? m_model->IsVisible() : 0; }
    void DrawSortLuminance() override {
        if (m_model != nullptr) m_model->DrawSortLuminance();
    }
    void DrawSort() override {
        if (m_model != nullptr) m_model->DrawSort();
    }
    void SetModel(TModel* model) { m_model = model; }
    TModel* GetModel() const { return m_model; }

private:
    TModel* m_model = nullptr;
};

template <class TModel>
class CStagePartsBaseGeometry : public CStagePartsGeometry {
public:
    CStagePartsBaseGeometry(IStagePartMesh* mesh, StagePartRecord* record) { CreateModels(mesh, record); }
    ~CStagePartsBaseGeometry() override { delete[] m_models; }

    int32_t IsVisible(int32_t) override { return 1; }

    // Builds the array of record-point-count models in index order, then sets each up (and its glare
    // when the mesh has a glare bit). With no points the geometry keeps neither models nor mesh.
    virtual void CreateModels(IStagePartMesh* mesh, StagePartRecord* record) {
        delete[] m_models;
        m_models = nullptr;
        m_count = record != nullptr ? record->pointCount : 0;
        if (m_count == 0 || mesh == nullptr) {
            m_count = 0;
            return;
        }
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
        vqd::bool_stack_push(1);
        m_models = new TModel[m_count];
        const bool glare = (mesh->AttributeWord() & kStageAttrGlare) != 0;
        for (uint32_t i = 0; i < m_count; ++i) {
            m_models[i].Setup(mesh, record, i);
            if (glare) m_models[i].SetupGlare();
        }
        vqd::bool_stack_pop();
        vqd::heap_pop_category();
        m_mesh = mesh;
    }

    // One sort geometry per model, each with its sorted and sorted-luminance nodes.
    void CreateSortGeometries(Entity* part) {
        for (uint32_t i = 0; i < m_count; ++i) {
            auto* sort = new CStagePartsBaseSortGeometry<TModel>();
            sort->SetModel(&m_models[i]);
            m_models[i].SetSortGeometry(sort);
            AttachStagePartGeometry(part, sort);
            AttachStagePartRender<CStagePartsRenderSort>(part);
            AttachStagePartRender<CStagePartsRenderSortLuminance>(part);
        }
    }

    void Update() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].Update();
    }
    void ClipSetup() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].ClipSetup();
    }
    void DrawShadow() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawShadow();
    }
    void DrawLuminance() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawLuminance();
    }
    void DrawSortLuminance() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawSortLuminance();
    }
    void DrawOpaque() override {
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawOpaque();
    }
    void DrawGlare() override {
        const int32_t saved = StagePartsLightsOff();
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawGlare();
        StagePartsLightsBack(saved);
    }
    void DrawOpaqueOneMaterial() override {
        if (m_mesh != nullptr && (m_mesh->AttributeWord() & kStageAttrOpaque) != 0 && m_mesh->PartCount() == 1 &&
            (m_mesh->PartMaterialAttribute(0) & kStageAttrOpaque) != 0) {
            StagePartsSetBlendMode(0);
            StagePartsSetColorWriteMode(0);
            m_mesh->ApplyPartMaterial(0);
        }
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawFirstPartLit();
    }
    void DrawLuminanceOneMaterial() override {
        const uint32_t attributes = m_mesh != nullptr ? m_mesh->AttributeWord() : 0;
        const bool onePart = m_mesh != nullptr && m_mesh->PartCount() == 1;
        const uint16_t material = onePart ? m_mesh->PartMaterialAttribute(0) : 0;
        if ((attributes & 0x01) != 0) {
            if (onePart && (material & 0x01) != 0) {
                StagePartsSetBlendMode(0);
                StagePartsSetColorWriteMode(0);
                m_mesh->ApplyPartMaterial(0);
            }
        } else if ((attributes & 0x10) != 0 && onePart && (material & 0x10) != 0) {
            StagePartsSetBlendMode(0);
            StagePartsSetColorWriteMode(0);
            m_mesh->OnMaterialSet(0);
            StagePartsSetShadowValues(1, 0);
        }
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawFirstPart();
        int32_t a = 0, b = 0;
        StagePartsGetShadowValues(&a, &b);
        if ((attributes & 0x01) == 0 && (a != 0 || b != 0)) StagePartsSetShadowValues(0, 0);
    }
    void DrawGlareOneMaterial() override {
        const uint32_t attributes = m_mesh != nullptr ? m_mesh->AttributeWord() : 0;
        const uint32_t glareBit = (attributes & 0x01) != 0 ? kStageAttrGlareOpaque : kStageAttrGlareAdd;
        const int32_t blend = (attributes & 0x01) != 0 ? 0 : 1;
        if ((attributes & glareBit) != 0 && m_mesh->PartCount() == 1 && (m_mesh->PartMaterialAttribute(0) & glareBit) != 0) {
            StagePartsSetBlendMode(blend);
            StagePartsSetColorWriteMode(0);
            m_mesh->ApplyPartMaterial(0);
        }
        const int32_t saved = StagePartsLightsOff();
        for (uint32_t i = 0; i < m_count; ++i) m_models[i].DrawFirstPart();
        StagePartsLightsBack(saved);
    }

    TModel* Models() const { return m_models; }
    uint32_t Count() const { return m_count; }
    IStagePartMesh* Mesh() const { return m_mesh; }

protected:
    TModel* m_models = nullptr;
    uint32_t m_count = 0;
    IStagePartMesh* m_mesh = nullptr;
};

template <class TModel>
class CStagePartsBase : public CStageParts {
public:
    using Geometry = CStagePartsBaseGeometry<TModel>;

    // Finds the record's stage mesh in the area being placed; without one, returns 0 and changes nothing.
    // Otherwise builds the model-array geometry and copies the mesh's attribute word.
    virtual int32_t CreateGeometry(uint16_t id, StagePartRecord* record) {
        IStagePartMesh* mesh = FindStagePartMesh(id);
        if (mesh == nullptr) return 0;
        m_foundMesh = mesh;
        m_geometry = new Geometry(mesh, record);
        m_attributes = mesh->AttributeWord();
        return 1;
    }

    void SetupFromRecord(uint16_t id, StagePartRecord* record) override {
        if (CreateGeometry(id, record) == 0) return;
        AttachStagePartGeometry(this, m_geometry);
        AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
        if ((m_attributes & kStageAttrOpaque) != 0) {
            AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
            AttachStagePartRender<CStagePartsRenderShadowAlways>(this);
            AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
        }
        if ((m_attributes & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
        if ((m_attributes & kStageAttrTranslucent) != 0) m_geometry->CreateSortGeometries(this);
    }

    uint32_t GetAttributeWord() const { return m_attributes; }
    Geometry* GetGeometry() const { return m_geometry; }

protected:
    uint32_t m_attributes = 0;
    Geometry* m_geometry = nullptr;
    IStagePartMesh* m_foundMesh = nullptr;  // the mesh CreateGeometry found
};

template <class TModel>
class CStagePartsBaseSingleAttribute : public CStagePartsBase<TModel> {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override {
        if (this->CreateGeometry(id, record) == 0) return;
        // With no points the geometry keeps no mesh: the part count comes from the mesh just found.
        IStagePartMesh* mesh = this->m_geometry->Mesh() != nullptr ? this->m_geometry->Mesh() : this->m_foundMesh;
        const uint32_t parts = mesh != nullptr ? mesh->PartCount() : 0;
        const uint32_t attributes = this->m_attributes;
        AttachStagePartGeometry(this, this->m_geometry);
        AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
        if ((attributes & kStageAttrOpaque) != 0) {
            if (parts == 1)
                AttachStagePartRender<CStagePartsRenderOpaqueOneMaterialAlways>(this);
            else
                AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
        }
        if ((attributes & kStageAttrLuminanceSingle) != 0) AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
        if ((attributes & kStageAttrGlare) != 0) {
            if (parts == 1)
                AttachStagePartRender<CStagePartsRenderGlareOneMaterialAlways>(this);
            else
                AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
        }
        if (WantsSortGeometries()) this->m_geometry->CreateSortGeometries(this);
    }

protected:
    // Whether set-up creates the sort geometries: when the mesh has a translucent bit (a subclass may ask
    // for them always).
    virtual bool WantsSortGeometries() const { return (this->m_attributes & kStageAttrTranslucent) != 0; }
};
