// Feeds arbitrary bytes to the update feed reader, as a web server's answer would arrive. A
// release it gives must announce a trimmed, newer version and a plain https page.

#include "core/UpdateCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using brulator::UpdateCheck;

    static const juce::String fallbackPage ("https://fallback.test/vsts/brulator/");

    const juce::MemoryBlock body (data, size);
    const auto release = UpdateCheck::parseFeed (body, fallbackPage);

    if (! release.has_value())
        return 0;

    const auto& version = release->version;
    const auto& page = release->page;

    if (version.isEmpty() || version != version.trim() || ! UpdateCheck::isNewerVersion (version))
        std::abort();

    if (! page.startsWith ("https://"))
        std::abort();

    for (auto p = page.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p >= 0x7f)
            std::abort();

    return 0;
}
