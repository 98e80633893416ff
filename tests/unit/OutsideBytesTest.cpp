// The one gate for bytes from outside: the strict UTF-8 check, environment values, reading a
// file without waiting on it, listing a folder by hand, and the home and application-data
// folders built from them.

#include "HostileFilesSupport.h"
#include "core/OutsideBytes.h"
#include "core/UpdateCheck.h"

#include <gtest/gtest.h>

namespace brulator
{
namespace
{
    using test::RawFolder;
    using test::ScopedVariable;
} // namespace

TEST (OutsideBytes, OnlyStrictUtf8IsText)
{
    struct Case { const char* label; std::string bytes; bool strict; };
    // Overlong forms spend more bytes on a character than it needs: C1 81 would decode to 0x41,
    // the letter A, and C0 AF to 0x2F, the slash. F4 8F BF BF is U+10FFFF, the last code point,
    // and F4 90 80 80 would be the one after it. The zero byte case passes its length, since a
    // string built from the bare literal would stop after the a.
    const Case cases[] {
        { "empty", "", true },
        { "ascii", "Take 2", true },
        { "two bytes", "caf\xc3\xa9", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes", "\xf0\x9f\x94\xa5", true },
        { "highest", "\xf4\x8f\xbf\xbf", true },
        { "Windows-1252 euro", "\x80", false },
        { "euro inside", "price \x80 5", false },
        { "overlong A", "\xc1\x81", false },
        { "overlong slash", "\xc0\xaf", false },
        { "overlong zero", "\xc0\x80", false },
        { "overlong three", "\xe0\x80\xaf", false },
        { "overlong four", "\xf0\x80\x80\xaf", false },
        { "surrogate half", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "byte FF", "\xff", false },
        { "cut short", "\xe2\x82", false },
        { "lead then ascii", "\xc3(", false },
        { "zero byte", std::string ("a\0b", 3), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.strict) << c.label;

        const auto text = textFromOutside (c.bytes.data(), c.bytes.size());
        ASSERT_EQ (text.has_value(), c.strict) << c.label;

        if (text.has_value())
        {
            // The text must give back the very same bytes, so nothing was replaced or dropped on
            // the way in.
            EXPECT_EQ (text->toStdString(), c.bytes) << c.label;
        }
    }

    // The form without a length takes a C string, and a null pointer gives no value instead of an
    // empty text.
    EXPECT_FALSE (textFromOutside (nullptr).has_value());
    EXPECT_EQ (textFromOutside ("plain"), juce::String ("plain"));
}

TEST (OutsideBytes, EnvironmentValuesThatAreNotTextReadAsNothing)
{
    // Removes a value that the surrounding environment may hold, so that the fallback is really
    // what gets tested.
    unsetenv ("BRULATOR_TEST_VALUE");
    EXPECT_EQ (environmentText ("BRULATOR_TEST_VALUE", "fallback"), juce::String ("fallback"));

    {
        const ScopedVariable set ("BRULATOR_TEST_VALUE", "caf\xc3\xa9");
        EXPECT_EQ (environmentText ("BRULATOR_TEST_VALUE", "fallback"), juce::String::fromUTF8 ("caf\xc3\xa9"));
    }

    const ScopedVariable bad ("BRULATOR_TEST_VALUE", "x\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80");
    // The fallback stands only for a variable that is not set. One that is set but is not text
    // gives no value at all, so a caller can tell the two apart.
    EXPECT_FALSE (environmentText ("BRULATOR_TEST_VALUE", "fallback").has_value());
}

TEST (OutsideBytes, AnUpdateHostThatIsNotTextSwitchesTheCheckOff)
{
    const ScopedVariable host ("BRULATOR_UPDATE_HOST", "127.0.0.1\xc0\xae\xc0\xae\xc0\xae\xc0\xae\xc0\xae\xc0\xae");
    // The value starts with a readable address, but the text is not cut at the first bad byte: the
    // value is refused as a whole.
    EXPECT_EQ (UpdateCheck::configuredHost(), juce::String());
}

TEST (OutsideBytes, ReadsOnlyRegularFilesAndNeverWaitsOnAPipe)
{
    RawFolder t;
    const auto at = [&t] (const char* name) { return t.path + "/" + name; };

    test::writeRaw (at ("plain"), "hello");
    // Twice the limit of 1000 bytes that the read helper below uses by default.
    test::writeRaw (at ("large"), std::string (2000, 'x'));
    test::makeFifo (at ("pipe"));
    test::makeFolders (at ("folder"));
    ASSERT_EQ (symlink (at ("plain").c_str(), at ("link").c_str()), 0);

    const auto read = [] (const std::string& path, size_t maxBytes = 1000)
    {
        const auto data = readRegularFile (juce::File (path), maxBytes);
        return data.has_value() ? std::optional<std::string> (data->toString().toStdString()) : std::nullopt;
    };

    EXPECT_EQ (read (at ("plain")), "hello");
    EXPECT_EQ (read (at ("link")), "hello") << "links are followed";
    EXPECT_EQ (read (at ("plain"), 5), "hello");
    // The limit is inclusive: the five bytes of hello pass with a limit of 5 and fail with 4. A
    // file that is too large gives nothing, not its first bytes.
    EXPECT_EQ (read (at ("plain"), 4), std::nullopt);
    EXPECT_EQ (read (at ("large")), std::nullopt);
    EXPECT_EQ (read (at ("folder")), std::nullopt);
    EXPECT_EQ (read (at ("missing")), std::nullopt);
    // This device never reaches an end, so it has to be refused for its kind and not by reading
    // until the limit.
    EXPECT_EQ (read ("/dev/zero"), std::nullopt);
    EXPECT_FALSE (readRegularFile (juce::File(), 10).has_value());

    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does so here. The helper reports whether the read got stuck in that way.
    EXPECT_FALSE (test::blocksOnPipes ({ at ("pipe") }, [&] { EXPECT_EQ (read (at ("pipe")), std::nullopt); }));

    EXPECT_TRUE (isRegularFileOrMissing (juce::File (at ("plain"))));
    EXPECT_TRUE (isRegularFileOrMissing (juce::File (at ("link"))));
    // A missing path passes here although reading it gives nothing. An empty juce::File, checked
    // last, names no path at all and does not count as missing.
    EXPECT_TRUE (isRegularFileOrMissing (juce::File (at ("missing"))));
    EXPECT_FALSE (isRegularFileOrMissing (juce::File (at ("pipe"))));
    EXPECT_FALSE (isRegularFileOrMissing (juce::File (at ("folder"))));
    EXPECT_FALSE (isRegularFileOrMissing (juce::File ("/dev/null")));
    EXPECT_FALSE (isRegularFileOrMissing (juce::File()));
}

TEST (OutsideBytes, AFolderListsOnlyRegularFilesWithTextNames)
{
    RawFolder t;
    const auto at = [&t] (const std::string& name) { return t.path + "/" + name; };

    for (const auto* name : { "plain.brule", "caf\xc3\xa9", ".hidden", "\x80.brule", "\xc1\x81.brule", "\xc0\xaf.brule",
                              "bad \xff tail" })
        test::writeRaw (at (name), "x");

    test::makeFifo (at ("pipe.brule"));
    test::makeFolders (at ("folder.brule"));
    ASSERT_EQ (symlink (at ("plain.brule").c_str(), at ("link.brule").c_str()), 0);
    // This link points to a name that does not exist, so there is no regular file behind it and it
    // must not be listed.
    ASSERT_EQ (symlink (at ("nowhere").c_str(), at ("dangling.brule").c_str()), 0);

    auto names = regularFileNames (juce::File (t.path));
    // A folder hands out its entries in no particular order, so they are sorted before the
    // comparison.
    names.sort (false);
    // A link to a regular file is listed under its own name, and hidden files are kept. Names that
    // are not strict UTF-8 are left out completely and not shown in a repaired form, which would
    // no longer name the file on disk.
    EXPECT_EQ (names, juce::StringArray (juce::String (".hidden"), juce::String::fromUTF8 ("caf\xc3\xa9"), "link.brule", "plain.brule"));

    EXPECT_TRUE (regularFileNames (juce::File (at ("missing"))).isEmpty());
    EXPECT_TRUE (regularFileNames (juce::File (at ("plain.brule"))).isEmpty());
    EXPECT_TRUE (regularFileNames (juce::File()).isEmpty());
}

TEST (OutsideBytes, AHomeFolderThatIsNotAnAbsoluteTextPathIsNone)
{
    RawFolder t;

    // Two homes are absolute but not text, one is text but relative, and one is empty. In each
    // case the application-data folder must be none as well, and not a path built on a broken
    // home.
    for (const std::string& home : { t.path + "/\x80" + std::string (40, 'h'), t.path + "/\xc1\x81",
                                     std::string ("relative/home"), std::string() })
    {
        const test::ScopedHome scoped (home);
        EXPECT_EQ (homeFolder(), juce::File()) << home;
        EXPECT_EQ (applicationDataFolder(), juce::File()) << home;
    }

    const test::ScopedHome scoped (t.path);
    EXPECT_EQ (homeFolder(), juce::File (t.path));
    EXPECT_EQ (applicationDataFolder(), juce::File (t.path + "/.config"));
    // For a usable home the result must also match JUCE's own answer, so both lead to the same
    // folder.
    EXPECT_EQ (applicationDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST (OutsideBytes, TheApplicationDataFolderIsTheOneJuceNames)
{
    RawFolder t;
    const test::ScopedHome scoped (t.path);
    test::makeFolders (t.path + "/.config");
    // This folder exists, so the last case below can be turned down only for its bad bytes and not
    // because its target is missing.
    test::makeFolders (t.path + "/elsewhere");
    const auto userDirs = t.path + "/.config/user-dirs.dirs";

    // The setting counts only if it names an existing folder by an absolute path in strict UTF-8,
    // with $HOME replaced by the home folder. Comment lines and leading spaces are passed over,
    // and in the other cases the result falls back to .config.
    const std::pair<std::string, std::string> cases[] {
        { "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/.config" },
        { "# comment\n  XDG_CONFIG_HOME=\"$HOME/elsewhere\"\n", "/elsewhere" },
        { "XDG_CONFIG_HOME=\"$HOME/missing\"\n", "/.config" },
        { "XDG_CONFIG_HOME=\"relative\"\n", "/.config" },
        { "XDG_CONFIG_HOME=\"$HOME/elsewhere\xc0\xaf\"\n", "/.config" },
    };

    for (const auto& [content, expected] : cases)
    {
        test::writeRaw (userDirs, content);
        EXPECT_EQ (applicationDataFolder(), juce::File (t.path + expected)) << content;

        // The comparison with JUCE is made only for content that is text, as the strict check on
        // the bytes belongs to this code.
        if (isStrictUtf8 (content.data(), content.size()))
        {
            EXPECT_EQ (applicationDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)) << content;
        }
    }

    // JUCE itself would wait on this pipe for good.
    std::filesystem::remove (userDirs);
    // The pipe takes the place of the regular file, which had to be removed first because a pipe
    // cannot be created under a name already in use.
    test::makeFifo (userDirs);
    EXPECT_FALSE (test::blocksOnPipes ({ userDirs }, [&] { EXPECT_EQ (applicationDataFolder(), juce::File (t.path + "/.config")); }));
}

} // namespace brulator
