#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace brulator
{

/** Opens the download page of an update in the user's web browser, and never through a shell.

    Only an address that passes the update check's https validation is opened. On Linux the
    address goes to xdg-open as its one argument of a child process (the framework's own launch
    there builds a shell command from the address); elsewhere the framework's launcher is used.
    Children still running are reaped while the launcher lives and left running when it goes.

    Message thread only.
*/
class BrowserLauncher : private juce::Timer
{
public:
    /** What actually starts the browser for a validated address; tests put their own here. */
    using Launch = std::function<void (const juce::String& address)>;

    /** Null launches the browser. */
    explicit BrowserLauncher (Launch launchToUse = {});
    ~BrowserLauncher() override;

    /** Opens `address` when it is a plain https page; false, with nothing started, otherwise. */
    bool open (const juce::String& address);

private:
    void launchBrowser (const juce::String& address);
    void timerCallback() override;

    Launch launch;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE (BrowserLauncher)
};

} // namespace brulator
