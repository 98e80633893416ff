#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace brulator
{

/** Largest XML text that any reader accepts (sessions with their compare slots, preset files).
    Our own documents stay far below it. */
inline constexpr size_t maxXmlBytes = 1 << 20;

/** Deepest element nesting that any reader accepts; our documents nest five levels at most. */
inline constexpr int maxXmlDepth = 32;

/** Parses UTF-8 XML text read from a file, a host or a slot.

    juce::XmlDocument parses recursively and overflows the stack on deeply nested input, and it
    expands DTD entities without limit. So the text is first checked, without recursion, to be
    no larger than maxXmlBytes and to be plain XML of the kind we write: strict UTF-8, elements
    with quoted attributes, comments and processing instructions, no DTD, no text content, and
    at most maxXmlDepth levels deep. Anything else gives null without being parsed. The text
    ends at `numBytes` or at its first zero byte.
*/
std::unique_ptr<juce::XmlElement> parseBoundedXml (const char* utf8, size_t numBytes);

/** Reads a regular file of at most `maxBytes` (never more than maxXmlBytes) without waiting on
    it, skips an optional UTF-8 byte-order mark and parses the rest with parseBoundedXml; null
    when it is missing, not a regular file, too large or refused. */
std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, size_t maxBytes = maxXmlBytes);

} // namespace brulator
