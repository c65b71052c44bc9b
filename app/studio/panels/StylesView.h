#pragma once
// The studio's style library as the window uses it: the object it presents (text styles for a
// text object, shape styles otherwise) and styles added by "Add to Styles".
//
// The style lists and their files come with the style panel proper.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QStringList>
#include <QWidget>

namespace KStudio {
class BaseEditor;
}

class StylesView : public QWidget {
    Q_OBJECT
public:
    explicit StylesView(QWidget* parent = nullptr) : QWidget(parent) {}

    void initialize() {}
    void presentView(KStudio::BaseEditor* object)
    {
        if (!object)
            return;
        m_presented = object;
        ++m_presentations;
    }
    void addStyle(KStudio::BaseEditor*, const QString& name) { m_names << name; }
    KStudio::BaseEditor* presented() const { return m_presented; }
    int presentations() const { return m_presentations; }
    QStringList names() const { return m_names; }

private:
    KStudio::BaseEditor* m_presented = nullptr;
    int m_presentations = 0;
    QStringList m_names;
};
