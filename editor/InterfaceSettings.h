#pragma once

#include <juce_core/juce_core.h>

namespace brulator
{

/** The interface settings file "interface.xml": the editor scale that outlives every editor and
    project of this user. Root "BrulatorInterface", one attribute "scale".

    Reads and writes never report failure: a file that cannot be used leaves the defaults, a
    write that fails leaves the old file whole.
*/
class InterfaceSettings
{
public:
    /** <application data>/Kelvarn/The Brulator/interface.xml; creates nothing. A default File
        when the home folder cannot be used: then nothing is read or written. */
    static juce::File defaultFile();

    /** Larger files are not ours and are skipped unread. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024;

    /** The "scale" of the file's element (whatever its tag), or 0 when the file is missing,
        not a regular file, too large, malformed, without a scale or with one that is not a
        finite number. Never waits on the file. */
    static float readScale (const juce::File& file);

    /** Writes the element next to the file and then moves it over the file, so a reader never
        sees half a file. Creates the folders on the way; false when the file was not replaced,
        at once when something other than a regular file is in its place. */
    static bool writeScale (const juce::File& file, float scale);
};

} // namespace brulator
