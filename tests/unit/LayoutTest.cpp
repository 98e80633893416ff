/*
 * Checks the layout constants as plain rectangles, without creating a component. placedElements()
 * and panelFrames() gather the constants into tables, and the tests walk these to prove that
 * elements stay in their frames and that panels keep apart from one another and from the header.
 * Further tests pin the strips to their panels and the header items to one row. A new element or
 * panel is covered only once it has a row in its table.
 */
#include "ui/Layout.h"

#include <gtest/gtest.h>

using namespace brulator::ui;
using Rect = juce::Rectangle<int>;

namespace
{
    // Panels, header items and controls all use this one coordinate space, so rectangles from
    // different panels compare directly, with no offset to add.
    const Rect canvas { 0, 0, 1200, 748 };

    // The name serves the failure messages and points at a string literal, so nothing here owns
    // memory.
    struct Placed
    {
        const char* name;
        Rect bounds;
        Rect container;
    };

    // Every drawn element with the frame it must stay inside.
    std::vector<Placed> placedElements()
    {
        namespace l = layout;
        using namespace layout::panel;
        // Unqualified names such as scatter are panel rectangles, while l::scatter is the
        // namespace holding that panel's elements. The container does not follow from the
        // element's namespace: main::simpleAnalyser belongs in modulation, the shape elements are
        // split between pitchTime and stereo, and the settings controls are held to the card,
        // which is itself held to the canvas.
        std::vector<Placed> all {
            { "head::wordmark", l::head::wordmark, l::header },
            { "head::simpleMode", l::head::simpleMode, l::header },
            { "head::presetPrev", l::head::presetPrev, l::header },
            { "head::presetName", l::head::presetName, l::header },
            { "head::presetNext", l::head::presetNext, l::header },
            { "head::compareA", l::head::compareA, l::header },
            { "head::compareB", l::head::compareB, l::header },
            { "head::copy", l::head::copy, l::header },
            { "head::roll", l::head::roll, l::header },
            { "head::settings", l::head::settings, l::header },

            { "main::updateNotice", l::main::updateNotice, canvas },
            { "main::frequencyLabel", l::main::frequencyLabel, freqTarget },
            { "main::frequencyHit", l::main::frequencyHit, freqTarget },
            { "main::focusLabel", l::main::focusLabel, freqTarget },
            { "main::focusHit", l::main::focusHit, freqTarget },
            { "main::driveLabel", l::main::driveLabel, bruleEngine },
            { "main::driveField", l::main::driveField, bruleEngine },
            { "main::snapLabel", l::main::snapLabel, bruleEngine },
            { "main::snapHit", l::main::snapHit, bruleEngine },
            { "main::bruleTarget", l::main::bruleTarget, bruleEngine },
            { "main::deltaLabel", l::main::deltaLabel, bruleEngine },
            { "main::deltaButton", l::main::deltaButton, bruleEngine },
            { "main::mixHit", l::main::mixHit, mix },
            { "main::simpleAnalyser", l::main::simpleAnalyser, modulation },

            { "detect::autoSnapLabel", l::detect::autoSnapLabel, freqTarget },
            { "detect::autoSnapMode", l::detect::autoSnapMode, freqTarget },
            { "detect::keyLowLabel", l::detect::keyLowLabel, freqTarget },
            { "detect::keyLowKnob", l::detect::keyLowKnob, freqTarget },
            { "detect::keyLowReadout", l::detect::keyLowReadout, freqTarget },
            { "detect::keyHighLabel", l::detect::keyHighLabel, freqTarget },
            { "detect::keyHighKnob", l::detect::keyHighKnob, freqTarget },
            { "detect::keyHighReadout", l::detect::keyHighReadout, freqTarget },
            { "detect::senseLabel", l::detect::senseLabel, freqTarget },
            { "detect::senseKnob", l::detect::senseKnob, freqTarget },
            { "detect::senseReadout", l::detect::senseReadout, freqTarget },
            { "detect::noteReadout", l::detect::noteReadout, freqTarget },

            { "spectrum::dbGutter", l::spectrum::dbGutter, graph },
            { "spectrum::plot", l::spectrum::plot, graph },
            { "spectrum::frequencyRow", l::spectrum::frequencyRow, graph },

            { "lowcut::knob", l::lowcut::knob, lowCut },
            { "lowcut::readout", l::lowcut::readout, lowCut },
            { "lowcut::rollToggle", l::lowcut::rollToggle, lowCut },

            { "scatter::amountLabel", l::scatter::amountLabel, scatter },
            { "scatter::amountKnob", l::scatter::amountKnob, scatter },
            { "scatter::amountReadout", l::scatter::amountReadout, scatter },
            { "scatter::enableLabel", l::scatter::enableLabel, scatter },
            { "scatter::enable", l::scatter::enable, scatter },
            { "scatter::roll", l::scatter::roll, scatter },

            { "shape::pitchLabel", l::shape::pitchLabel, pitchTime },
            { "shape::pitchKnob", l::shape::pitchKnob, pitchTime },
            { "shape::pitchReadout", l::shape::pitchReadout, pitchTime },
            { "shape::modeLabel", l::shape::modeLabel, pitchTime },
            { "shape::modeField", l::shape::modeField, pitchTime },
            { "shape::blendLabel", l::shape::blendLabel, pitchTime },
            { "shape::blendKnob", l::shape::blendKnob, pitchTime },
            { "shape::blendReadout", l::shape::blendReadout, pitchTime },
            { "shape::widthLabel", l::shape::widthLabel, stereo },
            { "shape::widthKnob", l::shape::widthKnob, stereo },
            { "shape::widthReadout", l::shape::widthReadout, stereo },
            { "shape::bassLabel", l::shape::bassLabel, stereo },
            { "shape::bassKnob", l::shape::bassKnob, stereo },
            { "shape::bassReadout", l::shape::bassReadout, stereo },
            { "shape::correlationLabel", l::shape::correlationLabel, stereo },
            { "shape::correlationMeter", l::shape::correlationMeter, stereo },
            { "shape::correlationScale", l::shape::correlationScale, stereo },

            { "lfo::badge", l::lfo::badge, modulation },
            { "lfo::rateLabel", l::lfo::rateLabel, modulation },
            { "lfo::rateKnob", l::lfo::rateKnob, modulation },
            { "lfo::rateField", l::lfo::rateField, modulation },
            { "lfo::divisionLabel", l::lfo::divisionLabel, modulation },
            { "lfo::divisionKnob", l::lfo::divisionKnob, modulation },
            { "lfo::divisionField", l::lfo::divisionField, modulation },
            { "lfo::shapeLabel", l::lfo::shapeLabel, modulation },
            { "lfo::shape", l::lfo::shape, modulation },
            { "lfo::retrigLabel", l::lfo::retrigLabel, modulation },
            { "lfo::retrigger", l::lfo::retrigger, modulation },
            { "lfo::destinationsLabel", l::lfo::destinationsLabel, modulation },

            { "footer::autoGainLabel", l::footer::autoGainLabel, output },
            { "footer::autoGainSwitch", l::footer::autoGainSwitch, output },
            { "footer::autoGainCorrection", l::footer::autoGainCorrection, output },
            { "footer::outputLabel", l::footer::outputLabel, output },
            { "footer::outputKnob", l::footer::outputKnob, output },
            { "footer::outputReadout", l::footer::outputReadout, output },
            { "footer::grLabel", l::footer::grLabel, output },
            { "footer::grLamps", l::footer::grLamps, output },
            { "footer::grScale", l::footer::grScale, output },

            { "settings::card", l::settings::card, canvas },
            { "settings::qualityLabel", l::settings::qualityLabel, l::settings::card },
            { "settings::qualityControl", l::settings::qualityControl, l::settings::card },
            { "settings::closeButton", l::settings::closeButton, l::settings::card },
        };

        // Each Endpoints holds a left and a right rectangle, so it cannot be a single row above
        // and is unpacked into two below.
        const std::pair<const char*, const l::main::Endpoints*> ends[] {
            { "main::frequencyEnds", &l::main::frequencyEnds },
            { "main::focusEnds", &l::main::focusEnds },
            { "main::snapEnds", &l::main::snapEnds },
            { "main::mixEnds", &l::main::mixEnds },
        };
        // Matched to ends by index, so both arrays must keep the same order and length. The loop
        // is bounded by ends alone; a fifth entry there without a panel here would read past this
        // array.
        const Rect endsPanel[] { freqTarget, freqTarget, bruleEngine, mix };

        for (size_t i = 0; i < std::size (ends); ++i)
        {
            // Left and right share one name, so a containment failure is told apart by the bounds
            // it prints.
            all.push_back ({ ends[i].first, ends[i].second->left, endsPanel[i] });
            all.push_back ({ ends[i].first, ends[i].second->right, endsPanel[i] });
        }

        return all;
    }

    // Hands out a reference to a static table, which is built on the first call and stays valid
    // for the rest of the run.
    const std::vector<std::pair<const char*, Rect>>& panelFrames()
    {
        using namespace layout::panel;
        // The header is absent because it is compared separately. settings::card is absent too, so
        // its overlap with the panels is not tested.
        static const std::vector<std::pair<const char*, Rect>> frames {
            { "freqTarget", freqTarget }, { "bruleEngine", bruleEngine }, { "modulation", modulation },
            { "scatter", scatter }, { "pitchTime", pitchTime }, { "stereo", stereo }, { "mix", mix },
            { "lowCut", lowCut }, { "graph", graph }, { "output", output },
        };
        return frames;
    }
} // namespace

TEST (Layout, EveryElementLiesInsideTheCanvasAndItsPanel)
{
    for (const auto& element : placedElements())
    {
        // Needed beside the containment checks, because a rectangle of zero size can lie inside
        // its frame and pass them.
        EXPECT_FALSE (element.bounds.isEmpty()) << element.name;
        // Contains accepts shared edges, so an element may end exactly at 1200 or 748.
        EXPECT_TRUE (canvas.contains (element.bounds)) << element.name;
        EXPECT_TRUE (element.container.contains (element.bounds))
            << element.name << " " << element.bounds.toString() << " in " << element.container.toString();
    }
}

TEST (Layout, PanelsStayOnTheCanvasBelowTheHeaderAndApart)
{
    const auto& frames = panelFrames();

    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_TRUE (canvas.contains (frames[i].second)) << frames[i].first;
        // Touching edges do not count as an intersection, here or between panels; one shared pixel
        // does.
        EXPECT_FALSE (frames[i].second.intersects (layout::header)) << frames[i].first;

        // Starting at i + 1 compares each pair once and no panel with itself: ten frames give 45
        // pairs.
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE (frames[i].second.intersects (frames[j].second)) << frames[i].first << " " << frames[j].first;
    }

    // The header items start at 7 and are 44 high, so they end at 51 and leave the same 7 pixels
    // below them.
    EXPECT_EQ (layout::header.getBottom(), 58);
    // Leaves a gap of 18 pixels under the header.
    EXPECT_EQ (layout::panel::freqTarget.getY(), 76);
}

TEST (Layout, StripComponentsCoverExactlyTheirFrames)
{
    // Equality covers both position and size, so a strip that merely fits inside its panel fails.
    EXPECT_EQ (layout::spectrumStrip, layout::panel::graph);
    EXPECT_EQ (layout::shapeStrip, layout::panel::pitchTime);
    EXPECT_EQ (layout::lfoStrip, layout::panel::modulation);
    EXPECT_EQ (layout::footerBar, layout::panel::output);
}

TEST (Layout, HeaderItemsShareOneRow)
{
    // Listed from left to right with the expected widths, an order the neighbour check below
    // depends on. The widths add up to 1020, which leaves 180 of the canvas's 1200 pixels for
    // margins and gaps.
    const std::pair<Rect, int> items[] {
        { layout::head::wordmark, 176 }, { layout::head::simpleMode, 44 }, { layout::head::presetPrev, 44 },
        { layout::head::presetName, 344 }, { layout::head::presetNext, 44 }, { layout::head::compareA, 44 },
        { layout::head::compareB, 44 }, { layout::head::copy, 64 }, { layout::head::roll, 172 },
        { layout::head::settings, 44 },
    };

    for (size_t i = 0; i < std::size (items); ++i)
    {
        // The same top and height for all ten items is what makes them one row. The index printed
        // on failure is the position in the table.
        EXPECT_EQ (items[i].first.getY(), 7) << i;
        EXPECT_EQ (items[i].first.getHeight(), 44) << i;
        EXPECT_EQ (items[i].first.getWidth(), items[i].second) << i;

        // The first item has no left neighbour, and with an unsigned index i - 1 would wrap round
        // to a huge value.
        if (i > 0)
        {
            // Items may touch but not overlap.
            EXPECT_GE (items[i].first.getX(), items[i - 1].first.getRight()) << i;
        }
    }
}

TEST (Layout, UndrawnElementsAreEmpty)
{
    // An empty rectangle at the origin marks an element that is not drawn. Neither of these two
    // may be added to placedElements(), whose test requires every entry to have a size.
    EXPECT_EQ (layout::main::detectLabel, Rect());
    EXPECT_EQ (layout::main::mixLabel, Rect());
}
