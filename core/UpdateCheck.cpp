#include "core/UpdateCheck.h"

#include "core/OutsideBytes.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#ifndef BRULATOR_UPDATE_CHECK
 #define BRULATOR_UPDATE_CHECK 1
#endif

namespace brulator
{

namespace
{
    // The maker's server. Builds configured without the update check carry no host at all, so
    // only an explicit BRULATOR_UPDATE_HOST can make them ask anything.
    constexpr const char* makerHost = BRULATOR_UPDATE_CHECK ? "kelvarn.com" : "";

    constexpr const char* hostVariable = "BRULATOR_UPDATE_HOST";
    constexpr const char* feedPath = "/downloads/brulator/latest.json";
    constexpr const char* defaultPagePath = "/vsts/brulator/";
    constexpr int connectionTimeoutMs = 8000;
    constexpr int maxRedirects = 3;

    // Only a test's own server on the loopback address is asked without TLS.
    constexpr const char* plainHttpHost = "127.0.0.1";

    constexpr const char* hostNameCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";

    // What a download address may hold after its host: no spaces, quotes, control characters
    // or anything a shell would act on.
    constexpr const char* pageCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/%:=+,#?";

    /** A host name with an optional port, and nothing that could change the address's shape. */
    bool isPlainHost (const juce::String& hostAndPort)
    {
        const auto host = hostAndPort.upToFirstOccurrenceOf (":", false, false);

        if (host.isEmpty() || ! host.containsOnly (hostNameCharacters))
            return false;

        if (! hostAndPort.containsChar (':'))
            return true;

        const auto port = hostAndPort.fromFirstOccurrenceOf (":", false, false);
        return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789");
    }

    bool isSafePageAddress (const juce::String& page)
    {
        constexpr const char* scheme = "https://";

        if (! page.startsWith (scheme))
            return false;

        const auto rest = page.substring ((int) std::char_traits<char>::length (scheme));
        const auto hostEnd = rest.indexOfAnyOf ("/?#");
        const auto tail = hostEnd < 0 ? juce::String() : rest.substring (hostEnd);

        if (! isPlainHost (hostEnd < 0 ? rest : rest.substring (0, hostEnd))
            || ! tail.containsOnly (pageCharacters))
            return false;

        for (auto i = tail.indexOfChar ('%'); i >= 0; i = tail.indexOfChar (i + 1, '%'))
            if (juce::CharacterFunctions::getHexDigitValue (tail[i + 1]) < 0
                || juce::CharacterFunctions::getHexDigitValue (tail[i + 2]) < 0)
                return false;

        return true;
    }

    juce::URL feedAddress (const juce::String& host)
    {
        const auto scheme = host.upToFirstOccurrenceOf (":", false, false) == plainHttpHost
                                ? "http://" : "https://";
        return juce::URL (scheme + host + feedPath);
    }

    juce::String defaultPage (const juce::String& host)
    {
        return "https://" + host + defaultPagePath;
    }

    /** The leading decimal integer of a version part (spaces and a sign allowed), 0 when there
        is none. Numbers beyond the 64-bit range saturate. */
    juce::int64 leadingInteger (const juce::String& part)
    {
        auto p = part.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        constexpr auto limit = std::numeric_limits<juce::int64>::max();
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = (juce::int64) (*p - '0');
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }

        return negative ? -value : value;
    }

    bool isAsciiWhitespace (unsigned char c)
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    /** The feed's text without its leading white space and byte-order marks, or nothing when
        any other byte is NUL or outside ASCII. Checked on the raw bytes, because JUCE's UTF-8
        reader accepts overlong forms (an encoded NUL) that its string functions then mis-size.
        The result is a terminated copy, so nothing reads past the body. */
    std::optional<std::string> asciiFeedText (const juce::MemoryBlock& body)
    {
        constexpr unsigned char byteOrderMark[] { 0xef, 0xbb, 0xbf };
        const auto* data = static_cast<const unsigned char*> (body.getData());
        const auto size = body.getSize();
        size_t start = 0;

        if (size == 0)
            return std::string();

        for (;;)
        {
            while (start < size && isAsciiWhitespace (data[start]))
                ++start;

            if (size - start < sizeof (byteOrderMark)
                || std::memcmp (data + start, byteOrderMark, sizeof (byteOrderMark)) != 0)
                break;

            start += sizeof (byteOrderMark);
        }

        for (auto i = start; i < size; ++i)
            if (data[i] == 0 || data[i] >= 0x80)
                return {};

        return std::string (reinterpret_cast<const char*> (data) + start, size - start);
    }

    /** False when brackets nest deeper than `maxDepth` anywhere outside string literals
        (the parser takes both quote characters). */
    bool nestsWithin (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (quote != 0)
            {
                if (c == '\\' && ! p.isEmpty())
                    p.getAndAdvance();
                else if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '{' || c == '[')
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if (c == '}' || c == ']')
            {
                --depth;
            }
        }

        return true;
    }
} // namespace

UpdateCheck& UpdateCheck::getInstance()
{
    static UpdateCheck instance;
    return instance;
}

UpdateCheck::~UpdateCheck()
{
    // Before the lock and the result fields go: a running worker still uses them.
    worker.reset();
}

void UpdateCheck::start()
{
    {
        const juce::ScopedLock sl (lock);

        if (started)
            return;

        started = true;
    }

    auto fresh = std::make_unique<Worker> (*this);
    fresh->startThread (juce::Thread::Priority::background);

    // A worker from before, if any, is stopped and deleted here.
    std::exchange (worker, std::move (fresh)).reset();
}

void UpdateCheck::stop()
{
    std::exchange (worker, nullptr).reset();

    const juce::ScopedLock sl (lock);
    started = false;
}

juce::String UpdateCheck::configuredHost()
{
    // A value that is not strict UTF-8 names no host: the check stays off.
    const auto host = environmentText (hostVariable, makerHost).value_or (juce::String());
    return isPlainHost (host) ? host : juce::String();
}

bool UpdateCheck::isNewerVersion (const juce::String& feedVersion, const juce::String& builtIn)
{
    const auto feedParts = juce::StringArray::fromTokens (feedVersion, ".", "");
    const auto builtInParts = juce::StringArray::fromTokens (builtIn, ".", "");
    const auto count = juce::jmax (feedParts.size(), builtInParts.size());

    for (int i = 0; i < count; ++i)
    {
        // StringArray gives an empty text for a part that is not there.
        const auto a = leadingInteger (feedParts[i]);
        const auto b = leadingInteger (builtInParts[i]);

        if (a != b)
            return a > b;
    }

    return false;
}

std::optional<UpdateCheck::Release> UpdateCheck::parseFeed (const juce::MemoryBlock& body,
                                                           const juce::String& defaultPageAddress)
{
    if (body.getSize() > maxFeedBytes)
        return {};

    const auto ascii = asciiFeedText (body);

    if (! ascii.has_value())
        return {};

    const auto text = juce::String (juce::CharPointer_ASCII (ascii->c_str()));

    if (! nestsWithin (text, maxFeedDepth))
        return {};

    juce::var feed;

    if (juce::JSON::parse (text, feed).failed() || ! feed.isObject())
        return {};

    const auto version = feed.getProperty ("version", {}).toString().trim();

    if (version.isEmpty() || ! isNewerVersion (version))
        return {};

    const auto page = feed.getProperty ("page", {}).toString();
    return Release { version, isSafePageAddress (page) ? page : defaultPageAddress };
}

bool UpdateCheck::isSafePageAddress (const juce::String& page)
{
    return brulator::isSafePageAddress (page);
}

void UpdateCheck::publish (const Release& release)
{
    {
        const juce::ScopedLock sl (lock);
        updateAvailable = true;
        latestVersion = release.version;
        pageUrl = release.page;
    }

    ++resultGeneration;

    juce::MessageManager::callAsync ([&checker = *this] { checker.announce(); });
}

void UpdateCheck::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void UpdateCheck::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void UpdateCheck::announce()
{
    // A listener may close its editor, and so remove itself or another, while it is told.
    const auto toTell = listeners;

    for (auto* listener : toTell)
        if (listeners.contains (listener))
            listener->updateFound();
}

//==============================================================================
UpdateCheck::Worker::Worker (UpdateCheck& checker)
    : juce::Thread ("Brulator update"), owner (checker)
{
    addListener (this);
}

UpdateCheck::Worker::~Worker()
{
    // The exit signal cancels the request in flight, so the thread ends within about a second
    // even when the server never answers. It is never killed: one still inside the web client
    // is waited for.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    removeListener (this);
}

void UpdateCheck::Worker::exitSignalSent()
{
    const juce::ScopedLock sl (requestLock);

    if (request != nullptr)
        request->cancel();
}

void UpdateCheck::Worker::run()
{
    const auto host = configuredHost();

    if (host.isEmpty())
        return;

    const auto body = fetch (feedAddress (host));

    if (! body.has_value() || threadShouldExit())
        return;

    const auto release = parseFeed (*body, defaultPage (host));

    if (release.has_value() && ! threadShouldExit())
        owner.publish (*release);
}

std::optional<juce::MemoryBlock> UpdateCheck::Worker::fetch (const juce::URL& address)
{
    juce::WebInputStream stream (address, false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock sl (requestLock);
        request = &stream;
    }

    const juce::ScopeGuard forgetRequest { [this]
    {
        const juce::ScopedLock sl (requestLock);
        request = nullptr;
    } };

    // The exit flag is set before exitSignalSent looks for a request, so a stop that came
    // before the request was visible is seen here.
    if (threadShouldExit() || ! stream.connect (nullptr) || threadShouldExit())
        return {};

    juce::MemoryBlock body;
    char chunk[512];

    for (;;)
    {
        const auto numRead = stream.read (chunk, (int) sizeof (chunk));

        if (numRead <= 0)
            return body;

        body.append (chunk, (size_t) numRead);

        if (body.getSize() > maxFeedBytes)
            return {};
    }
}

} // namespace brulator
