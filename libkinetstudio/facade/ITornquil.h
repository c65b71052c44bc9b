#pragma once
// The live program as the studio library sees it: the source of an input slot and the effects
// switch, plus the view background index that the switcher views and the input preview read.
// Implemented by the main program's project manager.

class Media;

class ITornquil {
public:
    virtual Media* media(int layout, int index) = 0;
    virtual bool enableEffect() = 0;

    // Index of the view background chosen in the preferences.
    int backgroundColor = 0;

protected:
    ~ITornquil() = default;
};
