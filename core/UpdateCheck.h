#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

namespace brulator
{

/** The process-wide check for a newer release on the maker's server.

    The first processor of a process starts one worker that fetches the feed once; the last
    processor stops it. A newer version is stored under `lock` and its listeners are told on the
    message thread, where every open editor shows its notice.
*/
class UpdateCheck
{
public:
    /** Runs one check on its own thread. Stopping it cancels the request in flight, so a
        server that never answers cannot hold up the last processor's destruction. */
    class Worker : public juce::Thread,
                   private juce::Thread::Listener
    {
    public:
        explicit Worker (UpdateCheck& checker);
        ~Worker() override;

        void run() override;

        UpdateCheck& owner;

    private:
        void exitSignalSent() override;
        std::optional<juce::MemoryBlock> fetch (const juce::URL& address);

        juce::CriticalSection requestLock;
        juce::WebInputStream* request = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Worker)
    };

    /** Told on the message thread when a check has found a newer version: each open editor is
        one, so that every editor shows the notice. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateFound() = 0;
    };

    /** Message thread only; a listener removed while the listeners are told is not told. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Tells every listener; what the worker posts to the message thread once it has published
        a newer version. Message thread only. */
    void announce();

    /** What a feed announces when it is newer than this build. */
    struct Release
    {
        juce::String version;
        juce::String page;
    };

    static UpdateCheck& getInstance();

    ~UpdateCheck();

    /** Starts a worker unless one was started for the current run of processors. */
    void start();

    /** Stops and deletes the worker; the next start begins a new check. */
    void stop();

    /** The host name (with an optional port) that the check asks: BRULATOR_UPDATE_HOST when it
        is set, otherwise the maker's server. Empty when the check is disabled or the setting
        is not a plain host name. */
    static juce::String configuredHost();

    /** True when `feedVersion` is a later dotted version than `builtIn`. */
    static bool isNewerVersion (const juce::String& feedVersion,
                                const juce::String& builtIn = BRULATOR_VERSION_STRING);

    /** Reads a fetched feed; gives the release when it announces a version newer than this
        build. A "page" that is not a plain https address is replaced by `defaultPage`. */
    static std::optional<Release> parseFeed (const juce::MemoryBlock& body,
                                             const juce::String& defaultPage);

    /** Whether a download page may be opened or shown: an https address with a plain host and
        nothing a shell or a browser's command line would act on. */
    static bool isSafePageAddress (const juce::String& page);

    /** Larger responses are not feeds and are dropped unread. */
    static constexpr size_t maxFeedBytes = 4096;

    /** Deeper JSON is refused before parsing; the feed itself is one flat object. */
    static constexpr int maxFeedDepth = 16;

    std::unique_ptr<Worker> worker;
    juce::CriticalSection lock;
    bool updateAvailable = false;
    juce::String latestVersion;
    juce::String pageUrl;

    /** Counts the changes of the three values above (raised after each, outside the lock), so
        that a reader can tell without the lock whether there is anything new to copy. */
    std::atomic<int> resultGeneration { 0 };
    bool started = false;

private:
    UpdateCheck() = default;

    void publish (const Release& release);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};

} // namespace brulator
