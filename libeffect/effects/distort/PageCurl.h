#pragma once
// A page curling up from the bottom-right corner as the progress runs from 0 to 1; what lies
// under the page is transparent. The layer rectangle is first copied into the library's first
// scratch frame-buffer, so the curl spans exactly the rectangle.

#include "libeffect/effects/single/SinglePassEffect.h"

class PageCurl : public SinglePassEffect {
public:
    PageCurl(LibEffect* library, const QString& category, const QString& name);

protected:
    QString fragmentSource() const override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
    void draw(const Frame& frame, const QMatrix4x4& matrix) override;
};
