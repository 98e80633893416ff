#pragma once

namespace brulator::ui
{

/** When the detected note moves Frequency, by the Auto Snap mode: Off never, Snap once (until
    the mode is seen Off again), Follow whenever the strongest note changes.

    Idle (nothing placed) or Placed (on lastSnapNote). Only steps that detect a note change the
    state; the memory lives as long as its owner, so a new editor snaps afresh.
*/
class AutoSnap
{
public:
    enum Mode { off = 0, snap = 1, follow = 2 };

    /** One analysis step that detected `note`, with the raw Auto Snap value. True when
        Frequency is to be put on the note now. A value that is not a number reads as Off. */
    bool noteDetected (float modeValue, int note) noexcept;

    int getLastSnapNote() const noexcept { return lastSnapNote; }
    bool isSnapped() const noexcept { return snapped; }

private:
    int lastSnapNote = -1;
    bool snapped = false;
};

} // namespace brulator::ui
