#pragma once
// The studio's object template library as the window uses it: templates added by "Add to
// Template" and removed when one of the same name replaces them.
//
// The template list, its previews and its drags come with the template panel proper.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/clipboard/ObjectTemplateData.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class TemplateView : public QWidget {
    Q_OBJECT
public:
    explicit TemplateView(QWidget* parent = nullptr) : QWidget(parent) {}

    void initialize() { m_initialized = true; }
    bool isInitialized() const { return m_initialized; }
    void prepareView(const QString& name, const std::vector<KStudio::ObjectTemplateData>*) { m_names << name; }
    void removeItem(const QString& name) { m_names.removeAll(name); }
    QStringList names() const { return m_names; }

private:
    QStringList m_names;
    bool m_initialized = false;
};
