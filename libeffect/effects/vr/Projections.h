#pragma once
// Spherical projections of equirectangular 360-degree pictures. PlaneToSphere re-aims a
// panorama by three rotation angles; PlaneToSphere_old, FlatToFisheye and FlatToSphere are
// further looks that the registry does not create. All but PlaneToSphere_old render over the
// whole frame.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_PROJECTION(Class, FullFrame)                                                                      \
    class Class : public SinglePassEffect {                                                                  \
    public:                                                                                                  \
        Class(LibEffect* library, const QString& category, const QString& name)                             \
            : SinglePassEffect(library, category, name)                                                      \
        {                                                                                                    \
        }                                                                                                    \
        bool isFullFrame() override { return FullFrame; }                                                    \
                                                                                                             \
    protected:                                                                                               \
        QString fragmentSource() const override;                                                             \
        void setUp() override;                                                                               \
        void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override; \
    };

TQ_PROJECTION(PlaneToSphere, true)
TQ_PROJECTION(PlaneToSphere_old, false)
TQ_PROJECTION(FlatToFisheye, true)
TQ_PROJECTION(FlatToSphere, true)
