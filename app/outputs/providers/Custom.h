#pragma once
// The operator's own servers: its destinations are the custom server presets.
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class Custom : public Provider {
    Q_OBJECT
public:
    explicit Custom(ViewInterface* view);
    ~Custom() override;
};
