#pragma once

// Reads the plug-in's own state block out of whatever a host wrapped around it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <map>
#include <memory>

namespace brulator::test
{

/** The session tree of the plug-in's state block, found by its magic inside a host's bytes;
    null when there is none. */
inline std::unique_ptr<juce::XmlElement> sessionInStateBlock (const juce::MemoryBlock& wrapped)
{
    const auto* bytes = static_cast<const char*> (wrapped.getData());
    const auto* end = bytes + wrapped.getSize();
    const char magic[] { 'V', 'C', '2', '!' };
    const auto* start = std::search (bytes, end, magic, magic + 4);

    if (start == end)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (start, (int) (end - start));
}

/** Each parameter's plain value in a session tree, by its ID. */
inline std::map<juce::String, float> parameterValuesIn (const juce::XmlElement& session)
{
    std::map<juce::String, float> values;

    if (const auto* parameters = session.getFirstChildElement())
        for (const auto* child : parameters->getChildIterator())
            values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

    return values;
}

/** The plug-in's state block inside an LV2 state written as Turtle, where JUCE's LV2 client
    stores it as a base64 string under "<plug-in URI>:StateString"; empty when there is none. */
inline juce::MemoryBlock stateBlockInTurtle (const juce::String& turtle, const juce::String& pluginUri)
{
    const auto key = turtle.indexOf (pluginUri + ":StateString");
    const auto open = key < 0 ? -1 : turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    juce::MemoryBlock block;

    if (close < 0 || ! block.fromBase64Encoding (turtle.substring (open + 1, close)))
        return {};

    return block;
}

} // namespace brulator::test
