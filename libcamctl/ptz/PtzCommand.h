#pragma once
// One camera command and the camera protocols a link can speak. A plain value of six ints in
// wire-independent form: the builders turn it into the bytes of one protocol. Fields a kind does
// not read are 0. Shared by the camera links and by the NDI receiver, which steers its camera
// through the NDI source instead of a link.

// The protocol a link's builder speaks; also the order the setup dialogs offer them in.
enum CameraProtocol {
    VISCA = 0,
    VISCA_OVER_IP = 1,
    PELCO_D = 2
};

struct PtzCommand {
    // The command kinds (values of `type`).
    enum Type {
        POWER_ON = 0,
        POWER_OFF = 1,
        PAN_TILT_RESET = 2,
        PAN_TILT_HOME = 3,
        PAN_TILT_STOP = 4,
        UP_LEFT = 5,
        UP = 6,
        UP_RIGHT = 7,
        RIGHT = 8,
        DOWN_RIGHT = 9,
        DOWN = 10,
        DOWN_LEFT = 11,
        LEFT = 12,
        ZOOM_STOP = 13,
        ZOOM_TELE = 14,
        ZOOM_WIDE = 15,
        PRESET_SET = 16,
        PRESET_RECALL = 17,
        PRESET_CLEAR = 18
    };

    int type = PAN_TILT_STOP;
    int address = 1;   // camera address (VISCA 1-7, Pelco-D 1-255)
    int preset = 0;    // preset number of kinds 16-18
    int panSpeed = 0;  // kinds 5-12
    int tiltSpeed = 0; // kinds 5-12
    int zoomSpeed = 0; // kinds 14-15
};
