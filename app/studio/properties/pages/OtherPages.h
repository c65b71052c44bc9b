#pragma once
// The property panel's pages that remember the object last loaded into them, and the item-property
// page the panel places.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/PropertyUi.h"

namespace KStudio {
class BaseEditor;
}

// A page that keeps the last object loaded into it.
class PlainPage : public PropertyPage {
    Q_OBJECT
public:
    using PropertyPage::PropertyPage;
    KStudio::BaseEditor* loaded() const { return m_loaded; }

protected:
    void load(KStudio::BaseEditor* editor) { m_loaded = editor; }

private:
    KStudio::BaseEditor* m_loaded = nullptr;
};
