/*
 * Feeds damaged, oversized and deeply nested input to the bounded XML parser and to the restoring
 * of processor state. The parser tests expect a null result for refused text. The state tests save
 * a good block from a donor processor, alter copies of it or build others, and restore them into
 * new processors; a refused block must leave the snapshot as it was. A block starts with four
 * bytes of magic and a four-byte little-endian length, and its text begins at byte 8.
 */
#include "StateTestSupport.h"

#include "core/BoundedXml.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brulator;
using namespace brulator::test;

namespace
{
    std::unique_ptr<juce::XmlElement> parse (const std::string& bytes)
    {
        return parseBoundedXml (bytes.data(), bytes.size());
    }

    // A bare literal converts to both string types, so a call with one would be ambiguous; callers
    // name the type they pass.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return parse (text.toStdString());
    }

    juce::MemoryBlock rawBlock (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;

        for (auto b : bytes)
            block.append (&b, 1);

        return block;
    }

    juce::MemoryBlock withLength (juce::MemoryBlock block, juce::int32 length)
    {
        // The length sits at byte 4 in little-endian order. A negative one is stored as its
        // unsigned pattern, -5 as 0xFFFFFFFB. The block comes by value, so the caller's stays
        // intact.
        const auto value = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        block.copyFrom (&value, 4, 4);
        return block;
    }

    juce::MemoryBlock truncated (const juce::MemoryBlock& block, size_t size)
    {
        return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
    }
} // namespace

TEST (BoundedXml, AcceptsWhatWeWriteAtTheDepthLimit)
{
    BrulatorProcessor processor;
    processor.getSession().setSlot (0, processor.getSession().captureSlot());
    const auto state = xmlTextOf (saveState (processor));
    EXPECT_NE (parse (state), nullptr);

    const auto preset = processor.getParameterState().copyState().createXml()->toString();
    EXPECT_NE (parse (preset), nullptr) << "multi-line text with CR LF and wrapped attributes";

    // Exactly the allowed depth; the next test opens one level more, so the two pin the limit from
    // both sides.
    const auto atLimit = repeated ("<a>", maxXmlDepth) + repeated ("</a>", maxXmlDepth);
    EXPECT_NE (parse (atLimit), nullptr);

    const auto escaped = parse (std::string ("<!-- note --><?pi x?><a v='&amp;&lt;&gt;&quot;&apos;&#65;&#x42;' w=\"x > y\"\n/>"));
    ASSERT_NE (escaped, nullptr);
    EXPECT_EQ (escaped->getStringAttribute ("v"), "&<>\"'AB");
}

TEST (BoundedXml, RefusesAnythingItCannotBoundBeforeParsing)
{
    // Being well-formed is not enough: element text and a CDATA section are valid XML and are
    // still refused. The reference to 0x110000 is one past the last Unicode code point, 0x10FFFF.
    const std::string cases[] {
        (repeated ("<a>", maxXmlDepth + 1) + repeated ("</a>", maxXmlDepth + 1)).toStdString(),
        repeated ("<a>", 200000).toStdString(),
        repeated ("<a x=\"1\">", 100000).toStdString(),
        // Nesting that a scan which trusted quotes or entities would miss.
        ("<r>" + repeated ("<a><b v=\"&\"></b></a><c w=\";\"/>", 50000) + "</r>").toStdString(),
        ("<r>" + repeated ("<a v=\"/>\">", 50000) + "</r>").toStdString(),
        ("<r>" + repeated ("<a \"><a>", 50000) + "</r>").toStdString(),
        "<!DOCTYPE r [<!ENTITY e \"<a><a><a>\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY a \"&a;\">]><r v=\"&a;\"/>",
        "<r>&<a><a><a>;</r>",
        "<r>text</r>",
        "<r><![CDATA[x]]></r>",
        "<r v=\"&#0;\"/>",
        "<r v=\"&#x110000;\"/>",
        "<r v=\"&unknown;\"/>",
        "<r v=\"a<b\"/>",
        "< r/>",
        "<r></r",
        "<r><a></r>",
        "<r v=unquoted/>",
        "<r/ >",
        "junk<r/>",
        "<r>",
        "",
        "\xEF\xBB\xBF<r/>",
        "<r v=\"\xC3\x28\"/>",
        "<r v=\"\xFF\"/>",
    };

    for (const auto& text : cases)
        EXPECT_EQ (parse (text), nullptr) << text.substr (0, 80);

    // Each comment is 16 bytes, so the padding alone comes to about maxXmlBytes and the r element
    // adds 7 more. The text is otherwise well-formed, which leaves its size as the reason for
    // refusal.
    const auto tooBig = "<r>" + repeated ("<!-- padding -->", (int) (maxXmlBytes / 16)) + "</r>";
    EXPECT_EQ (parse (tooBig), nullptr);

    // Eight bytes are passed: four of the element, the zero, and an unclosed tag that would be
    // refused if it were read.
    EXPECT_EQ (parseBoundedXml ("<r/>\0<a>", 8)->getTagName(), "r") << "the text ends at a zero byte";
    EXPECT_EQ (parseBoundedXml (nullptr, 10), nullptr);
}

TEST (HostileState, GarbageTruncatedOversizedAndDeepBlocksChangeNothing)
{
    BrulatorProcessor donor;
    moveEveryParameter (donor, 4.0f);
    donor.getSession().setSlot (1, donor.getSession().captureSlot());
    const auto good = saveState (donor);

    // The fixed seeds give the same noise in every run. In the entry with noise after the magic,
    // the length bytes read 0x1000, or 4096, the size of the noise, so the length fits and the
    // text has to be what fails.
    std::vector<std::pair<std::string, juce::MemoryBlock>> blocks {
        { "empty", {} },
        { "eight bytes", truncated (good, 8) },
        { "header and zero", truncated (good, 9) },
        { "other magic", [&] { auto b = good; b[0] = 'X'; return b; }() },
        { "zero length", withLength (good, 0) },
        { "negative length", withLength (good, -5) },
        { "cut in the middle", truncated (good, good.getSize() / 2) },
        { "cut before the end", truncated (good, good.getSize() - 12) },
        { "first text byte zero", [&] { auto b = good; b[8] = 0; return b; }() },
        { "not xml", stateBlockOf ("hello there") },
        { "binary noise", [] { juce::MemoryBlock b (4096); juce::Random r (7); r.fillBitsRandomly (b.getData(), b.getSize()); return b; }() },
        { "noise after magic", [] { auto b = rawBlock ({ 0x56, 0x43, 0x32, 0x21, 0x00, 0x10, 0x00, 0x00 }); juce::MemoryBlock n (4096); juce::Random r (3); r.fillBitsRandomly (n.getData(), n.getSize()); b.append (n.getData(), n.getSize()); return b; }() },
        { "deep session", stateBlockOf ("<BRULATOR_SESSION>" + repeated ("<a>", 100000)) },
        { "deep closed session", stateBlockOf ("<BRULATOR_SESSION>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</BRULATOR_SESSION>") },
        { "deep compare slot", stateBlockOf ("<BRULATOR_SESSION><COMPARE><A><BRULATOR>" + repeated ("<x>", 50000) + repeated ("</x>", 50000) + "</BRULATOR></A></COMPARE></BRULATOR_SESSION>") },
        { "oversized", stateBlockOf ("<BRULATOR_SESSION program=\"3\">" + repeated ("<!-- pad pad pad pad pad pad -->", (int) (maxXmlBytes / 32) + 1) + "</BRULATOR_SESSION>") },
        { "entity bomb", stateBlockOf ("<!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><BRULATOR_SESSION program=\"&b;\"/>") },
        { "truncated session", stateBlockOf ("<BRULATOR_SESSION program=\"3\" activeSlot=\"1\"><BRULATOR><PARAM id=\"brule\" value=\"1\"/>") },
    };

    for (auto& [label, block] : blocks)
    {
        BrulatorProcessor processor;
        // The processor is set up unlike the donor, with 5 in place of 4, and with program 6 where
        // some blocks name 3, so even a partial restore would change the snapshot.
        moveEveryParameter (processor, 5.0f);
        processor.getPresetManager().loadFactoryPreset (6);
        test::markDirty (processor);
        processor.getSession().setEditorScale (1.3f);
        processor.getSession().setProgram (6);
        const auto before = snapshotOf (processor);

        restore (processor, block);
        EXPECT_EQ (snapshotOf (processor), before) << label;
    }

    // The good block the hostile ones were made from restores.
    BrulatorProcessor processor;
    restore (processor, good);

    for (int row = 0; row < params::numParams; ++row)
        EXPECT_PLAIN (processor, row, plainOf (donor, row)) << row;
}

TEST (HostileState, LengthFieldLargerThanTheDataUsesWhatIsThere)
{
    BrulatorProcessor donor;
    setPlain (donor, params::rowBrule, 12.0f);
    donor.getSession().setProgram (8);
    // The cut blocks above also claim more than they hold, but their text is incomplete. Here the
    // text is whole, so an excessive length is tolerated and the real end of the data counts.
    const auto block = withLength (saveState (donor), std::numeric_limits<juce::int32>::max());

    BrulatorProcessor processor;
    restore (processor, block);
    EXPECT_PLAIN (processor, params::rowBrule, 12.0f);
    EXPECT_EQ (processor.getSession().getProgram(), 8);
}
