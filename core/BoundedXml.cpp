#include "core/BoundedXml.h"

#include "core/OutsideBytes.h"

#include <cstring>

namespace brulator
{

namespace
{
    /** A single pass over the text that accepts only what juce::XmlDocument reads the same way
        a plain parser would, so that the depth counted here is the depth it will recurse to. */
    class PlainXmlScanner
    {
    public:
        PlainXmlScanner (const char* text, size_t length) : p (text), end (text + length) {}

        // Consumes the text as it goes, so a scanner answers this once. Depth counts the elements
        // open at the cursor: "<a><b/></a>" rises to 1 at <a>, stays there for the self-closed
        // <b/>, and </a> brings it back to 0, which ends the scan.
        bool isAcceptable()
        {
            int depth = 0;

            while (p < end)
            {
                if (isSpace (*p))
                {
                    ++p;
                    continue;
                }

                if (*p != '<')
                    return false; // text content: our documents carry none

                if (startsWith ("<!--"))
                {
                    // The search starts behind the four opening characters, so "<!-->" does not
                    // close itself with its own dashes.
                    if (! skipPast (4, "-->"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast (2, "?>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    p += 2;

                    // The decrement comes last, once the tag is known to be well formed. An end
                    // tag with nothing open takes depth to -1 and is refused, so a depth of 0
                    // below means the document element has just closed.
                    if (! skipName() || ! skipSpaces() || ! skip ('>') || --depth < 0)
                        return false;

                    if (depth == 0)
                        return true; // the parser stops after the document element
                }
                else
                {
                    // DOCTYPE and CDATA sections end up here too and are refused, because '!'
                    // cannot start a name.
                    ++p;

                    bool opened = false;

                    if (! skipStartTagRest (opened))
                        return false;

                    // Only a tag left open raises the depth; exactly maxXmlDepth open elements
                    // still pass.
                    if (opened && ++depth > maxXmlDepth)
                        return false;

                    if (! opened && depth == 0)
                        return true;
                }
            }

            return false; // no document element, or it is not closed
        }

    private:
        static bool isSpace (char c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        }

        static bool isNameChar (char c) noexcept
        {
            // ASCII only: a byte of a multi-byte UTF-8 character ends the name, and the caller
            // then fails on it.
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        bool skipPast (size_t offset, const char* terminator) noexcept
        {
            const auto n = std::strlen (terminator);

            for (auto* q = p + offset; (size_t) (end - q) >= n; ++q)
            {
                if (std::memcmp (q, terminator, n) == 0)
                {
                    p = q + n;
                    return true;
                }
            }

            return false;
        }

        bool skipName() noexcept
        {
            const auto* start = p;

            while (p < end && isNameChar (*p))
                ++p;

            return p != start;
        }

        bool skipSpaces() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;

            // Spaces are optional, so this succeeds even when none were found, which lets it sit
            // inside the && chains.
            return true;
        }

        bool skip (char c) noexcept
        {
            if (p == end || *p != c)
                return false;

            ++p;
            return true;
        }

        /** After the '<' of a start tag: the name, the attributes and either '>' or "/>". */
        bool skipStartTagRest (bool& opened) noexcept
        {
            if (! skipName())
                return false;

            for (;;)
            {
                skipSpaces();

                if (skip ('>'))
                {
                    opened = true;
                    return true;
                }

                if (startsWith ("/>"))
                {
                    p += 2;
                    opened = false;
                    return true;
                }

                // The end test must precede the look at the quote, since the text may stop right
                // after '='.
                if (! skipName() || ! skipSpaces() || ! skip ('=') || ! skipSpaces()
                    || p == end || (*p != '"' && *p != '\''))
                    return false;

                if (! skipQuotedValue())
                    return false;
            }
        }

        // Expects the cursor on the opening quote. The other kind of quote may appear inside, and
        // a value that reaches the end of the text unclosed fails in the last skip.
        bool skipQuotedValue() noexcept
        {
            const auto quote = *p++;

            while (p < end && *p != quote)
            {
                if (*p == '<')
                    return false;

                if (*p == '&')
                {
                    if (! skipEntity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return skip (quote);
        }

        /** Only the references our writer produces: the five named ones and character codes.
            The parser looks for the next ';' wherever it is, so anything looser could make it
            skip markup that this scan has counted. */
        bool skipEntity() noexcept
        {
            for (const auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
            {
                if (startsWith (named))
                {
                    p += std::strlen (named);
                    return true;
                }
            }

            if (! startsWith ("&#"))
                return false;

            p += 2;
            const bool hex = p < end && *p == 'x';
            p += hex ? 1 : 0;

            const auto isDigit = [hex] (char c)
            {
                return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            };

            int digits = 0;
            juce::int64 code = 0;

            for (; p < end && isDigit (*p) && digits < 8; ++p, ++digits)
                code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p);

            // A surrogate half is no character: the text it gave would not be strict UTF-8.
            const auto isSurrogate = code >= 0xd800 && code <= 0xdfff;
            return digits >= 1 && code >= 1 && code <= 0x10ffff && ! isSurrogate && skip (';');
        }

        // Moves only forward and never beyond end. The text need not be zero-terminated, so each
        // read is preceded by a comparison with end.
        const char* p;
        const char* const end;
    };
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        return {};

    if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    if (numBytes == 0 || numBytes > maxXmlBytes)
        return {};

    const auto text = textFromOutside (utf8, numBytes);

    if (! text.has_value() || ! PlainXmlScanner (utf8, numBytes).isAcceptable())
        return {};

    return juce::parseXML (*text);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, size_t maxBytes)
{
    const auto data = readRegularFile (file, juce::jmin (maxBytes, maxXmlBytes));

    if (! data.has_value())
        return {};

    const auto* text = static_cast<const char*> (data->getData());
    auto size = data->getSize();

    if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return parseBoundedXml (text, size);
}

} // namespace brulator
