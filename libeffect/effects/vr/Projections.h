#pragma once
// Spherical projections of equirectangular 360-degree pictures. PlaneToSphere re-aims a
// panorama by three rotation angles; PlaneToSphere_old, FlatToFisheye and FlatToSphere are
// further looks that the registry does not create. All but PlaneToSphere_old render over the
// whole frame.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_PROJECTION(Class, FullFrame) \
    TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, public: bool isFullFrame() override { return FullFrame; })

TQ_PROJECTION(PlaneToSphere, true)
TQ_PROJECTION(PlaneToSphere_old, false)
TQ_PROJECTION(FlatToFisheye, true)
TQ_PROJECTION(FlatToSphere, true)
