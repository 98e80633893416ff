/*
 * Tests the update check, from version comparison, feed parsing and host choice on their own up to
 * whole runs against a local server. The first group feeds tables of accepted and refused inputs
 * to static functions. The others build a BrulatorProcessor, which starts the one shared worker,
 * and destroy it, which stops and removes that worker. The host is read from an environment
 * variable, so an override must be in place before the processor is built. News arrives through a
 * listener on the message thread, so a test has to pump messages while it waits.
 */
#include "core/PluginProcessor.h"
#include "core/UpdateCheck.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using brulator::BrulatorProcessor;
using brulator::UpdateCheck;

namespace
{

// Takes the length from the string, so a body with a NUL inside arrives whole instead of ending at
// that byte.
juce::MemoryBlock bytes (const std::string& text)
{
    return { text.data(), text.size() };
}

// No feed below names this page, so getting it back proves that the feed's own page was missing or
// refused.
constexpr const char* fallbackPage = "https://fallback.test/vsts/brulator/";

/** Points the check at another host for one scope, then switches it off again. */
struct UpdateHostOverride
{
    explicit UpdateHostOverride (const juce::String& host)
    {
        // The last argument lets this replace a value that is already set. setenv copies the text,
        // so the pointer need not outlive the call.
        setenv ("BRULATOR_UPDATE_HOST", host.toRawUTF8(), 1);
    }

    ~UpdateHostOverride() { setenv ("BRULATOR_UPDATE_HOST", "", 1); }
};

/** Counts what one test's checks announce on the message thread. */
struct Announcements : UpdateCheck::Listener
{
    // Registered for exactly the object's lifetime. The tests create it before any processor, so
    // it is listening before a check can finish.
    Announcements() { UpdateCheck::getInstance().addListener (this); }
    ~Announcements() override { UpdateCheck::getInstance().removeListener (this); }

    void updateFound() override
    {
        ++count;
        // Keeps the thread of the latest call only, which is enough for the tests that look at it
        // after an expected announcement.
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    int count = 0;
    bool onMessageThread = false;
};

// Tests the condition before the first pump, so one that already holds returns at once. Waiting in
// 10 ms slices of message pumping, rather than sleeping, lets queued announcements be delivered
// meanwhile. Returns false once the time is up.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        brulator::test::pumpMessages (10);
    }

    return true;
}

// The worker object outlives its thread and stays until the last processor goes. Finished
// therefore means present but no longer running, and no worker at all counts as not finished.
bool checkHasFinished()
{
    auto& checker = UpdateCheck::getInstance();
    return checker.worker != nullptr && ! checker.worker->isThreadRunning();
}

/** A one-page HTTP server on the loopback address: answers every request with `body`, or, when
    `answer` is off, accepts connections and never says a word. */
class LoopbackServer : private juce::Thread
{
public:
    LoopbackServer() : juce::Thread ("loopback feed")
    {
        // Port 0 asks the system for any free port, which getPort() then reports. Binding before
        // the thread starts means run() finds the listener ready and the port is known once the
        // constructor returns.
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        // Waits without a limit, because run() uses the members that are destroyed next. A pending
        // request can delay this, but an idle loop looks at the exit flag every 20 ms.
        waitForThreadToExit (-1);
    }

    bool isListening() const { return listening; }
    int getPort() const { return listener.getBoundPort(); }

    juce::String getLastRequestLine()
    {
        // Written by the server thread, so the line is copied out under the lock.
        const juce::ScopedLock sl (requestLock);
        return lastRequestLine;
    }

    void setBody (const std::string& newBody)
    {
        const juce::ScopedLock sl (requestLock);
        body = newBody;
    }

    std::atomic<bool> answer { true };
    std::atomic<int> accepted { 0 };

private:
    void run() override
    {
        // Holds the unanswered connections open until the thread ends. Dropping a socket would
        // close it, and the client would see the end of the connection instead of silence.
        std::vector<std::unique_ptr<juce::StreamingSocket>> silent;

        while (! threadShouldExit())
        {
            // The short wait brings the loop back to the exit check even when nobody connects.
            if (listener.waitUntilReady (true, 20) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            // Counted before the reply is sent, so a test may see the number rise while the
            // request is still being served.
            ++accepted;

            if (answer)
                serve (*client);
            else
                silent.push_back (std::move (client));
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;
        char chunk[256];

        // A request can arrive in several pieces, so this reads until the blank line that ends the
        // headers. It also gives up after 2 s without data or when the connection ends.
        while (! request.toString().contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto numRead = client.read (chunk, (int) sizeof (chunk), false);

            if (numRead <= 0)
                break;

            request.append (chunk, (size_t) numRead);
        }

        std::string content;

        {
            // The request line is stored and the body copied under one lock, which is released
            // before the slow network write.
            const juce::ScopedLock sl (requestLock);
            lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
            content = body;
        }

        // The length is counted in bytes, so a body that starts with a byte-order mark is
        // announced at its true size. Without the closing header a client might wait for more on
        // the same connection.
        const auto response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                              + std::to_string (content.size()) + "\r\nConnection: close\r\n\r\n" + content;
        client.write (response.data(), (int) response.size());
        client.close();
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::CriticalSection requestLock;
    juce::String lastRequestLine;
    std::string body;
};

/** A loopback port whose accept queue is full, so that a new connection hangs in its handshake. */
class UnansweredPort
{
public:
    UnansweredPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        // The address holds port 0, so bind picks a free one and getsockname is needed to learn
        // which. A failure of any step leaves full false, and the test that uses this class
        // asserts on it.
        if (bind (handle, reinterpret_cast<sockaddr*> (&address), length) != 0
            || listen (handle, 0) != 0
            || getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return;

        // The socket address stores the port in network byte order, while connect below wants the
        // plain number.
        port = ntohs (address.sin_port);

        // Nobody accepts: once the queue holds what the kernel allows, a connect gets no answer.
        while (fillers.size() < 8)
        {
            fillers.push_back (std::make_unique<juce::StreamingSocket>());

            if (! fillers.back()->connect ("127.0.0.1", port, 300))
            {
                full = true;
                break;
            }
        }
    }

    ~UnansweredPort() { close (handle); }

    // Opened by its initialiser, so the socket exists before the constructor's body binds it.
    int handle = socket (AF_INET, SOCK_STREAM, 0);
    int port = 0;
    bool full = false;
    std::vector<std::unique_ptr<juce::StreamingSocket>> fillers;
};

} // namespace

TEST (UpdateVersionCompare, NewerOnlyWhenAPartIsGreater)
{
    for (const auto* newer : { "1.5.5", "1.6", "2", "1.5.4.1", "1.10", " 2", "+2.0", "1.5.4.0.1",
                               "1.5.99999999999999999999999", "99999999999999999999999999.0" })
        EXPECT_TRUE (UpdateCheck::isNewerVersion (newer, "1.5.4")) << newer;

    for (const auto* notNewer : { "1.5.4", "1.5", "1.5.3", "1.5.4-beta", "1.4.9", "beta", "v2.0",
                                  "1.5.4.0", "1.5.4.", "1..9", "1.-6", "- 2",
                                  "-99999999999999999999999", "0.99999999999999999999999" })
        EXPECT_FALSE (UpdateCheck::isNewerVersion (notNewer, "1.5.4")) << notNewer;

    // The form with one argument compares with the plugin's own version, so this literal has to
    // stay ahead of it whenever that version is raised.
    EXPECT_TRUE (UpdateCheck::isNewerVersion ("1.5.5"));
    EXPECT_FALSE (UpdateCheck::isNewerVersion (BRULATOR_VERSION_STRING));
}

TEST (UpdateFeed, ReadsOnlyAJsonObjectAnnouncingANewerVersion)
{
    // A null version marks a body that must give no release.
    struct Case { std::string body; const char* version; };
    // The accepted bodies cover marks and white space before the object, a version given as a
    // number, spaces to be trimmed and brackets inside a string, which do not count as nesting.
    // The refused ones include an object wrapped in an array, a missing closing brace, and
    // versions that are blank, equal or older.
    const Case cases[] {
        { "\xEF\xBB\xBF\r\n\n  {\"version\": \"1.6\"}", "1.6" },
        { "\n\n\xEF\xBB\xBF \n\xEF\xBB\xBF{\"version\": \"1.6\"}\n", "1.6" },
        { "{\"version\": 2}", "2" },
        { "{\"version\": \"  1.7.0 \", \"other\": [1, {\"a\": null}]}", "1.7.0" },
        { "{\"version\": \"2\", \"note\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"}", "2" },
        { "[{\"version\": \"2\"}]", nullptr },
        { "\"2.0\"", nullptr },
        { "{\"version\": \"2\"", nullptr },
        { "<html>Not found</html>", nullptr },
        { "", nullptr },
        { "{}", nullptr },
        { "{\"version\": \"\"}", nullptr },
        { "{\"version\": \"   \"}", nullptr },
        { "{\"version\": \"1.5.4\"}", nullptr },
        { "{\"version\": \"1.4\"}", nullptr },
        { "{\"version\": [2]}", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto release = UpdateCheck::parseFeed (bytes (c.body), fallbackPage);

        if (c.version == nullptr)
        {
            EXPECT_FALSE (release.has_value()) << c.body;
            continue;
        }

        // Stops before the dereferences below when a body was wrongly refused.
        ASSERT_TRUE (release.has_value()) << c.body;
        EXPECT_EQ (release->version, c.version) << c.body;
        // None of these feeds carries a page, so the fallback must be filled in each time.
        EXPECT_EQ (release->page, fallbackPage) << c.body;
    }
}

TEST (UpdateFeed, RefusesAnyByteOutsideAsciiBeforeDecoding)
{
    const std::string newer = "{\"version\": \"2\"}";
    const auto withNul = [] (const std::string& before, const std::string& after)
    {
        // The NUL is built by count, since a string literal passed as plain text would end at it.
        return before + std::string (1, '\0') + after;
    };

    // The same text as UTF-16 behind its byte-order mark, which the decoder would read.
    const auto utf16 = [] (const std::string& ascii, bool bigEndian)
    {
        std::string encoded = bigEndian ? "\xFE\xFF" : "\xFF\xFE";

        // Each ASCII character becomes two bytes, one of them zero: { is 00 7B in big-endian order
        // and 7B 00 in little-endian. The brace form keeps the zero as a real character.
        for (const auto c : ascii)
            encoded += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };

        return encoded;
    };

    // The feed is ASCII JSON after an optional byte-order mark. The first bodies once made the
    // decoder copy past its heap block (an overlong NUL after white space) or read one byte past
    // the body (a bare mark).
    const std::string refused[] {
        " \xC0\x80" + std::string (64, 'A'),
        " \xC0\x80" + std::string (4000, 'A'),
        "\xC0\x80" + newer,
        "\xEF\xBB\xBF",
        " \xEF\xBB\xBF",
        "\xEF\xBB\xBF\xEF\xBB",
        "\xEF\xBB" + newer,
        withNul (newer, ""),
        withNul (newer, "trailing"),
        withNul ("", newer),
        "{\"version\": \"2\", \"note\": \"caf\xC3\xA9\"}",
        "{\"version\": \"2\", \"note\": \"\x80\"}",
        "{\"version\": \"2\xFF\"}",
        "\xEF\xBB\xBF\xEF\xBB\xBF \xC2\xA0" + newer,
        utf16 (newer, false),
        utf16 (newer, true),
    };

    // Several bodies hold a well-formed newer version, so they must be refused for their bytes and
    // not for their content. Failures print the body in hex because it may contain NULs and bytes
    // that are not valid text.
    for (const auto& body : refused)
        EXPECT_FALSE (UpdateCheck::parseFeed (bytes (body), fallbackPage)) << juce::String::toHexString (body.data(), (int) body.size());

    // Escapes are ASCII, whatever they stand for.
    const auto escaped = UpdateCheck::parseFeed (bytes ("\xEF\xBB\xBF{\"version\": \"2\", \"note\": \"caf\\u00e9\"}"),
                                                 fallbackPage);
    ASSERT_TRUE (escaped.has_value());
    EXPECT_EQ (escaped->version, "2");
}

TEST (UpdateFeed, RefusesOversizedAndDeeplyNestedInput)
{
    const std::string object = "{\"version\": \"2\"}";
    // Spaces after the object are legal JSON, so only the size changes. The size must not be
    // smaller than the object, or the unsigned subtraction would wrap.
    const auto padded = [&] (size_t size) { return object + std::string (size - object.size(), ' '); };

    // The limit is inclusive: exactly maxFeedBytes is read, and one byte more is refused.
    EXPECT_TRUE (UpdateCheck::parseFeed (bytes (padded (UpdateCheck::maxFeedBytes)), fallbackPage));
    EXPECT_FALSE (UpdateCheck::parseFeed (bytes (padded (UpdateCheck::maxFeedBytes + 1)), fallbackPage));

    const auto nested = [] (int depth, const std::string& inside = {})
    {
        return "{\"version\": \"2\", \"x\": " + inside + std::string ((size_t) depth, '[')
               + std::string ((size_t) depth, ']') + "}";
    };

    // The enclosing object is a level of its own, so maxFeedDepth - 1 arrays reach the limit
    // exactly and maxFeedDepth arrays go one past it.
    EXPECT_TRUE (UpdateCheck::parseFeed (bytes (nested (UpdateCheck::maxFeedDepth - 1)), fallbackPage));
    EXPECT_FALSE (UpdateCheck::parseFeed (bytes (nested (UpdateCheck::maxFeedDepth)), fallbackPage));
    EXPECT_FALSE (UpdateCheck::parseFeed (bytes (nested (1000)), fallbackPage));

    // Closing brackets inside a string literal (either quote, escapes included) must not hide the
    // nesting after it: counted naively, 40 closers would let 30 more levels through.
    for (const std::string literalStart : { "\"", "'", "'\\'", "\"\\\"" })
    {
        // The first character of each start is the quote that also closes the literal. In the last
        // two starts an escaped quote follows it and must not be taken for the end.
        const auto quote = literalStart.substr (0, 1);
        // The true depth is 32: the object, the array that holds the literal and 30 more. The 31
        // closing brackets match those arrays, so the brackets outside the literal balance.
        const auto feed = "{\"version\": \"2\", \"x\": [" + literalStart + std::string (40, ']') + quote + ", "
                          + std::string (30, '[') + std::string (31, ']') + "}";
        EXPECT_FALSE (UpdateCheck::parseFeed (bytes (feed), fallbackPage)) << feed;
    }
}

TEST (UpdateFeed, UsesOnlyAPlainHttpsPage)
{
    // The value is inserted as raw JSON, so callers add their own quotes and can also pass a
    // number or an array. The marker text tells a refused feed from a refused page: a bad page
    // must still leave the release in place.
    const auto pageFor = [] (const std::string& pageJson)
    {
        const auto release = UpdateCheck::parseFeed (bytes ("{\"version\": \"1.6\", \"page\": " + pageJson + "}"),
                                                     fallbackPage);
        return release.has_value() ? release->page : juce::String ("<no release>");
    };

    // A port, a query, a fragment and complete percent escapes are all allowed, and so is a host
    // without a path. An accepted page must come back unchanged.
    for (const auto* safe : { "https://kelvarn.com/vsts/brulator/",
                              "https://downloads.kelvarn.com:8443/brulator-1.6.zip",
                              "https://kelvarn.com/get?v=1.6#notes",
                              "https://kelvarn.com/The%20Brulator/",
                              "https://kelvarn.com" })
        EXPECT_EQ (pageFor ("\"" + std::string (safe) + "\""), safe);

    EXPECT_EQ (pageFor ("\"\""), fallbackPage);
    EXPECT_EQ (UpdateCheck::parseFeed (bytes ("{\"version\": \"1.6\"}"), fallbackPage)->page, fallbackPage);

    for (const auto* hostile : { "\" https://kelvarn.com/\"",
                                 "\"http://kelvarn.com/\"",
                                 "\"HTTPS://kelvarn.com/\"",
                                 "\"javascript:alert(1)\"",
                                 "\"file:///etc/passwd\"",
                                 "\"https://\"",
                                 "\"https:///path\"",
                                 "\"https://kelvarn.com@evil.test/\"",
                                 "\"https://kelvarn.com:port/\"",
                                 "\"https://kelvarn.com/\\\"; rm -rf ~; \\\"\"",
                                 "\"https://kelvarn.com/$(id)\"",
                                 "\"https://kelvarn.com/`id`\"",
                                 "\"https://kelvarn.com/a b\"",
                                 "\"https://kelvarn.com/a\\nb\"",
                                 "\"https://kelvarn.com/a\\tb\"",
                                 "\"https://kelvarn.com/a\\u0007b\"",
                                 "\"https://kelvarn.com/a'b\"",
                                 "\"https://kelvarn.com/a|b\"",
                                 "\"https://kelvarn.com/a;b\"",
                                 "\"https://kelvarn.com/a&b\"",
                                 "\"https://kelvarn.com/a\\\\b\"",
                                 "\"https://kelvarn.com/<b>\"",
                                 "\"https://kelvarn.com/%zz\"",
                                 "\"https://kelvarn.com/%4\"",
                                 "\"https://k\\u00e9lvarn.com/\"",
                                 "12",
                                 "[\"https://kelvarn.com/\"]" })
        EXPECT_EQ (pageFor (hostile), fallbackPage) << hostile;
}

TEST (UpdateHost, EnvironmentOverridesAndAnEmptyOrMalformedHostDisables)
{
    {
        // Scoped on its own, so this override has ended before the loop sets the next value.
        const UpdateHostOverride host ("updates.example.test:8443");
        EXPECT_EQ (UpdateCheck::configuredHost(), "updates.example.test:8443");
    }

    // A malformed value is dropped whole, not cut down to its valid part: example.test/path does
    // not become example.test. The port cases cover one without digits, one with six digits and
    // one without a host.
    for (const auto* disabled : { "", "example.test/path", "user@example.test", "example.test:",
                                  "example.test:123456", "exa mple.test", "example.test\"", ":80" })
    {
        const UpdateHostOverride host (disabled);
        EXPECT_TRUE (UpdateCheck::configuredHost().isEmpty()) << disabled;
    }
}

TEST (UpdateLifetime, OneCheckPerRunOfProcessors)
{
    auto& checker = UpdateCheck::getInstance();
    // The check is shared by the process, so a processor or worker left over from another test
    // would spoil the comparisons below.
    ASSERT_EQ (BrulatorProcessor::getLiveInstanceCount(), 0);
    ASSERT_EQ (checker.worker.get(), nullptr);

    {
        BrulatorProcessor first;
        // Kept as a plain pointer to compare identity: a second processor must find this same
        // worker and not start another.
        const auto* firstWorker = checker.worker.get();
        ASSERT_NE (firstWorker, nullptr);
        EXPECT_EQ (firstWorker->getThreadName(), "Brulator update");
        EXPECT_TRUE (checker.started);

        {
            BrulatorProcessor second;
            EXPECT_EQ (checker.worker.get(), firstWorker);
        }

        // The second processor has gone, but the first is still alive, so the worker must remain.
        EXPECT_EQ (checker.worker.get(), firstWorker);
        EXPECT_TRUE (checker.started);
    }

    EXPECT_EQ (checker.worker.get(), nullptr);
    EXPECT_FALSE (checker.started);

    {
        BrulatorProcessor third;
        // Compared with null only. The first worker has been destroyed, and a new one could sit at
        // the same address.
        EXPECT_NE (checker.worker.get(), nullptr);
        EXPECT_TRUE (checker.started);
    }

    EXPECT_EQ (checker.worker.get(), nullptr);
    EXPECT_FALSE (checker.started);
}

TEST (UpdateLoopback, NewerFeedIsPublishedAndAnnouncedOnTheMessageThread)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isListening());
    // The server must exist first, since its port is known only after it has bound. It also
    // outlives the override, as locals are destroyed in reverse order.
    const UpdateHostOverride host ("127.0.0.1:" + juce::String (server.getPort()));

    auto& checker = UpdateCheck::getInstance();
    Announcements announcements;

    const auto runCheck = [&] (const std::string& feed)
    {
        // Set before the processor is built, because building it starts the check and the request
        // may arrive at once.
        server.setBody (feed);
        const auto requestsBefore = server.accepted.load();
        BrulatorProcessor processor;
        EXPECT_TRUE (pumpUntil (checkHasFinished));
        // The worker's thread can end while its announcement is still queued, so messages are
        // pumped a little longer before anything is counted.
        brulator::test::pumpMessages (100);
        // One more connection than before means that the run made a single request, without a
        // retry.
        EXPECT_EQ (server.accepted.load(), requestsBefore + 1);
        EXPECT_EQ (server.getLastRequestLine(), "GET /downloads/brulator/latest.json HTTP/1.1");
    };

    const auto result = [&]
    {
        // The three values are copied under the checker's lock, so they belong to the same result.
        const juce::ScopedLock sl (checker.lock);
        return std::make_tuple (checker.updateAvailable, checker.latestVersion, checker.pageUrl);
    };

    // Taken as it stands instead of assumed empty, since the checker is shared and keeps a result
    // from one check to the next.
    const auto before = result();

    runCheck (R"({"version": "1.4.0", "page": "https://kelvarn.com/old"})");
    // An older version must change nothing, so the page it names is ignored as well.
    EXPECT_EQ (result(), before);
    EXPECT_EQ (announcements.count, 0);

    runCheck ("\xEF\xBB\xBF\n{\"version\": \"1.6.0\", \"page\": \"https://kelvarn.com/get/brulator-1.6.0\"}");
    EXPECT_EQ (result(), std::make_tuple (true, juce::String ("1.6.0"),
                                          juce::String ("https://kelvarn.com/get/brulator-1.6.0")));
    EXPECT_EQ (announcements.count, 1);
    EXPECT_TRUE (announcements.onMessageThread);

    // A later check that finds nothing newer leaves the earlier result in place.
    runCheck (R"({"version": "1.5.4"})");
    EXPECT_EQ (std::get<1> (result()), "1.6.0");
    EXPECT_EQ (announcements.count, 1);

    // Without a page the default page of the same server is used.
    runCheck (R"({"version": "1.7"})");
    // The default page is expected with https, although this server itself speaks plain HTTP.
    EXPECT_EQ (result(), std::make_tuple (true, juce::String ("1.7"),
                                          "https://127.0.0.1:" + juce::String (server.getPort()) + "/vsts/brulator/"));
    EXPECT_EQ (announcements.count, 2);

}

TEST (UpdateLoopback, LastProcessorStopsPromptlyWhileTheServerNeverAnswers)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isListening());
    // Must be switched off before the processor starts its check, or the request could still be
    // answered.
    server.answer = false;
    const UpdateHostOverride host ("127.0.0.1:" + juce::String (server.getPort()));

    auto& checker = UpdateCheck::getInstance();
    Announcements announcements;

    auto processor = std::make_unique<BrulatorProcessor>();
    // Once the connection is accepted, the extra 300 ms let the worker settle into waiting for a
    // reply. The next assertion confirms that it is still running, so the stop really interrupts a
    // check.
    ASSERT_TRUE (pumpUntil ([&] { return server.accepted.load() == 1; }));
    juce::Thread::sleep (300);
    ASSERT_TRUE (checker.worker != nullptr && checker.worker->isThreadRunning());

    // The web client would give up on a silent server only after 8 s on its own.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto stopMs = juce::Time::getMillisecondCounterHiRes() - started;

    // Well below the client's own 8 s, so a stop that just waited for that timeout would fail
    // here.
    EXPECT_LT (stopMs, 3000.0);
    EXPECT_EQ (checker.worker.get(), nullptr);
    EXPECT_FALSE (checker.started);

    // Gives an announcement queued late the chance to arrive, so that a count of zero means
    // something.
    brulator::test::pumpMessages (100);
    EXPECT_EQ (announcements.count, 0);
}

TEST (UpdateLoopback, StopWhileStillConnectingEndsWithinTheConnectionTimeout)
{
    UnansweredPort unanswered;
    // If the system let every filler connect, the worker would not hang in its handshake and the
    // test would prove nothing.
    ASSERT_TRUE (unanswered.full);
    const UpdateHostOverride host ("127.0.0.1:" + juce::String (unanswered.port));

    auto& checker = UpdateCheck::getInstance();
    Announcements announcements;

    auto processor = std::make_unique<BrulatorProcessor>();
    // Long enough to be past the client's first second, so the stop falls into the handshake wait
    // described below.
    juce::Thread::sleep (1500);
    ASSERT_TRUE (checker.worker != nullptr && checker.worker->isThreadRunning());

    // Past its first second the web client waits for the handshake until its connection deadline
    // (8 s) before it sees the cancelled request, which keeps the stop inside its 10 s bound.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 10000.0);
    EXPECT_EQ (checker.worker.get(), nullptr);

    brulator::test::pumpMessages (100);
    EXPECT_EQ (announcements.count, 0);
}
