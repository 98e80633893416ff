#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace brulator::ui
{

/** Knows whether a change gesture is open on one parameter, whoever opened it: a knob's drag,
    a panel's drag or any other control of the editor. Something that would set the parameter
    on its own (auto-snap) waits while one is open, instead of nesting a gesture of its own
    inside the user's and closing the host's gesture under the hand.

    Follows the parameter from construction to destruction; a null parameter is never open.
    Gestures are begun and ended on the message thread.
*/
class ParameterGestureWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterGestureWatch (juce::AudioProcessorParameter* parameterToWatch);
    ~ParameterGestureWatch() override;

    bool isGestureOpen() const noexcept { return openGestures.load (std::memory_order_relaxed) > 0; }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool gestureIsStarting) override;

    juce::AudioProcessorParameter* parameter;
    std::atomic<int> openGestures { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterGestureWatch)
};

} // namespace brulator::ui
