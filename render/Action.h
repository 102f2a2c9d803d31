#pragma once
// Action: a render-pass action of a display. While actions are added, one
// display call runs, for each action, begin, then passCount passes (each
// beginPass, the frame, endPass) and end. Tiled offscreen rendering and
// anti-aliasing are actions.

class DispManager;

class Action {
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    virtual void beginPass(int pass) = 0;
    virtual void endPass() = 0;
    virtual void begin(DispManager* display) = 0;
    virtual void end() = 0;

    DispManager* display = nullptr;
    int passCount = 0;
};
