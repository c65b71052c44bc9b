#include "app/studio/properties/taskpanel/ActionPanelScheme.h"

ActionPanelScheme* ActionPanelScheme::defaultScheme()
{
    static ActionPanelScheme scheme;
    return &scheme;
}
