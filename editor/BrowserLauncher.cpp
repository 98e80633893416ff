#include "editor/BrowserLauncher.h"

#include "core/UpdateCheck.h"

#include <algorithm>

namespace brulator
{

BrowserLauncher::BrowserLauncher (Launch launchToUse) : launch (std::move (launchToUse)) {}

BrowserLauncher::~BrowserLauncher()
{
    stopTimer();

    // A ChildProcess neither kills nor waits for its process when it goes: a browser that is
    // still open stays open.
    timerCallback();
}

bool BrowserLauncher::open (const juce::String& address)
{
    if (! UpdateCheck::isSafePageAddress (address))
        return false;

    if (launch)
        launch (address);
    else
        launchBrowser (address);

    return true;
}

void BrowserLauncher::launchBrowser (const juce::String& address)
{
   #if JUCE_LINUX || JUCE_BSD
    auto child = std::make_unique<juce::ChildProcess>();

    if (child->start (juce::StringArray { "xdg-open", address }, 0))
    {
        children.push_back (std::move (child));
        startTimer (1000);
    }
   #else
    juce::URL (address).launchInDefaultBrowser();
   #endif
}

void BrowserLauncher::timerCallback()
{
    // isRunning collects the exit status of a child that has finished.
    children.erase (std::remove_if (children.begin(), children.end(), [] (const auto& child) { return ! child->isRunning(); }),
                    children.end());

    if (children.empty())
        stopTimer();
}

} // namespace brulator
