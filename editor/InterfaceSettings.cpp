#include "editor/InterfaceSettings.h"

#include "core/BoundedXml.h"
#include "core/OutsideBytes.h"

#include <cmath>

namespace brulator
{

juce::File InterfaceSettings::defaultFile()
{
    const auto folder = applicationDataFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile ("Kelvarn").getChildFile ("The Brulator").getChildFile ("interface.xml");
}

float InterfaceSettings::readScale (const juce::File& file)
{
    const auto xml = parseBoundedXmlFile (file, (size_t) maxFileBytes);

    if (xml == nullptr || ! xml->hasAttribute ("scale"))
        return 0.0f;

    const auto scale = (float) xml->getStringAttribute ("scale").getDoubleValue();
    return std::isfinite (scale) ? scale : 0.0f;
}

bool InterfaceSettings::writeScale (const juce::File& file, float scale)
{
    // Only a regular file is replaced: a folder or a pipe in its place is left alone at once,
    // where moving the new file over it would be retried for over a second.
    if (! isRegularFileOrMissing (file))
        return false;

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
