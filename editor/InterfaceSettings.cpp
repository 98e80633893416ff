/*
 * Loads and stores one number, the editor scale, as an attribute in a small XML file. Reading
 * turns each failure into 0, which the editor takes as nothing stored; writing goes through a
 * temporary file. No state is kept between calls.
 */
#include "editor/InterfaceSettings.h"

#include "core/BoundedXml.h"

#include <cmath>
#include <cstring>

namespace brulator
{

juce::File InterfaceSettings::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kelvarn")
        .getChildFile ("The Brulator")
        .getChildFile ("interface.xml");
}

float InterfaceSettings::readScale (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return 0.0f;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return 0.0f;

    // The size is checked again on what is read: the file may have grown, or not be plain.
    juce::MemoryBlock data;
    // One byte more than the limit is asked for, so an oversized file shows up as 65537 bytes
    // instead of passing as one cut to 65536.
    in.readIntoMemoryBlock (data, (juce::pointer_sized_int) maxFileBytes + 1);

    if ((juce::int64) data.getSize() > maxFileBytes)
        return 0.0f;

    const auto* text = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    // A UTF-8 byte order mark is skipped, so that the parser starts at the markup.
    if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    const auto xml = parseBoundedXml (text, size);

    if (xml == nullptr || ! xml->hasAttribute ("scale"))
        return 0.0f;

    const auto scale = (float) xml->getStringAttribute ("scale").getDoubleValue();
    // A number such as 1e300 is infinite as a float and so counts as no scale.
    return std::isfinite (scale) ? scale : 0.0f;
}

bool InterfaceSettings::writeScale (const juce::File& file, float scale)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    juce::XmlElement element ("BrulatorInterface");
    element.setAttribute ("scale", (double) scale);

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! element.writeTo (temporary.getFile()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace brulator
