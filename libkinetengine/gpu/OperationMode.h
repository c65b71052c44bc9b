#pragma once
// How many texture slots each texture kind (1 to 4) gets in the texture manager.

struct OperationMode {
    int counts[4] = {0, 0, 0, 0};

    // Slot count of kind 1..4; 0 for any other kind.
    int slotCount(int kind) const { return kind >= 1 && kind <= 4 ? counts[kind - 1] : 0; }
};
