#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brulator::ui
{

class AnimatedComponent;

/** The editor's one animation clock: each frame it ticks every registered listener with the
    time since the previous frame and repaints what the listener reports as changed.

    Everything runs on the message thread. The manager must outlive every listener registered
    with it: listeners unregister themselves through it when they are destroyed.
*/
class AnimationManager : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Advances the listener's animations by dt seconds; true asks for a repaint. */
        virtual bool animationTick (double dt) = 0;

        /** The component to repaint, or null for none. */
        virtual juce::Component* animationTarget() { return nullptr; }

        /** The part of the target to repaint, in its own coordinates; empty means all of it. */
        virtual juce::Rectangle<int> animationRegion() { return {}; }

        /** Where what changed is scattered (a dot that moved, the band a curve moved in), the
            rectangles that hold it, added to `regions` in the target's coordinates, instead of
            animationRegion; false, the default, when animationRegion holds it. Repainting
            several small rectangles costs less than the large one around them. */
        virtual bool animationRegions (juce::RectangleList<int>& regions)
        {
            juce::ignoreUnused (regions);
            return false;
        }
    };

    /** Reads the monotonic high-resolution tick count (juce::Time's ticks per second). */
    using TickSource = std::function<juce::int64()>;

    explicit AnimationManager (TickSource tickSource = &juce::Time::getHighResolutionTicks);
    ~AnimationManager() override;

    /** Restarts the clock at hz frames per second, unless it already runs at that rate. */
    void setFrameRate (int hz);
    int getFrameRate() const noexcept { return frameRate; }

    /** Registers a listener once; later calls with the same listener change nothing. */
    void addListener (Listener* listener);

    bool isRegistered (const Listener* listener) const;

    /** One frame of the clock. The timer calls it; tests call it with a tick source of their own. */
    void timerCallback() override;

    /** The longest step one frame hands out, however long the clock was held up. */
    static constexpr double maxStepSeconds = 0.1;

private:
    friend class AnimatedComponent;
    void removeListener (Listener* listener);

    TickSource ticks;
    std::vector<Listener*> listeners;
    juce::RectangleList<int> regions;   // reused from frame to frame
    juce::int64 lastTicks = 0;
    int frameRate = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationManager)
};

} // namespace brulator::ui
