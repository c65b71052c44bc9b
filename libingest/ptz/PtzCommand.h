#pragma once
// One camera-control command as the PTZ controls send it to a source that steers its camera.
// A plain value; speeds are on the scale 0 to 24.

struct PtzCommand {
    // Command kinds.
    enum Kind {
        PowerOn = 0,
        PowerOff = 1,
        PanTiltReset = 2,
        Home = 3,
        Stop = 4,
        UpLeft = 5,
        Up = 6,
        UpRight = 7,
        Right = 8,
        DownRight = 9,
        Down = 10,
        DownLeft = 11,
        Left = 12,
        ZoomStop = 13,
        ZoomTele = 14,
        ZoomWide = 15,
        StorePreset = 16,
        RecallPreset = 17,
        PresetReset = 18
    };

    int command = Stop;
    int preset = 0;
    int panSpeed = 0;
    int tiltSpeed = 0;
    int zoomSpeed = 0;
};
