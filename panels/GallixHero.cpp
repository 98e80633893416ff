#include "panels/GallixHero.h"

#include "ui/ThemeManager.h"
#include "ui/ValueReadout.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    // The undo step a drag of the dial makes.
    const char* const undoName = "Brule";

    // Keeps the fractional part, so a phase stays within one turn: 1.25 becomes 0.25.
    float wrapped (float phase) { return phase - std::floor (phase); }
} // namespace

//==============================================================================
GallixHero::GallixHero (UIContext& contextToUse, const VisualState& visualStateToRead)
    : GlassPanel (contextToUse.animationManager),
      context (&contextToUse),
      visualState (&visualStateToRead)
{
    // The binding reports the current value while it is still being built; that first report
    // is taken up below, once the binding can be asked about its parameter.
    binding = std::make_unique<ParameterBinding> (*context, params::rowBrule, [this] (float) {
        if (binding != nullptr)
            parameterChanged();
    });

    // Only a drag opens an undo step of its own; a popup click the host has no menu for drags.
    DialInput::Settings settings;
    settings.dragPixelsPerRange = dragPixelsPerRange;
    settings.fineDragPixelsPerRange = fineDragPixelsPerRange;
    settings.undoName = undoName;
    settings.wheelOpensUndoStep = false;
    settings.doubleClickOpensUndoStep = false;
    settings.popupWithoutMenuPresses = true;
    input = std::make_unique<DialInput> (*this, *context, *binding, settings);

    if (getParameter() != nullptr)
    {
        parameterChanged();

        // At rest on the value: only the display eases in from 0 when the editor opens.
        paramSmooth.start = paramSmooth.current = paramSmooth.target = normalisedValue();
        paramSmooth.elapsed = paramSmooth.duration;
        paramSmooth.active = false;
    }

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

GallixHero::~GallixHero() = default;

float GallixHero::normalisedValue() const
{
    return input->normalisedValue();
}

void GallixHero::parameterChanged()
{
    auto* parameter = getParameter();
    valueText = parameter != nullptr ? ValueReadout::formatParameter (params::rowBrule, *parameter) : juce::String();
    // The display follows this ease rather than the raw value, so an edit passes through two
    // tweens in series.
    paramSmooth.retarget (normalisedValue(), ThemeManager::getInstance().motion.instant, &ease::outQuad);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

//==============================================================================
float GallixHero::displayTarget() const
{
    auto* lfoToBrule = context->state.getParameter (params::paramTable[(size_t) params::rowLfoBruleOn].id);

    if (lfoToBrule != nullptr && lfoToBrule->getValue() >= 0.5f)
    {
        // Written by the audio thread; a value that is not a number reads as the initial 0.
        const auto amount = visualState->bruleAmount.load();
        return std::isfinite (amount) ? amount : 0.0f;
    }

    return paramSmooth.current;
}

bool GallixHero::animationTick (double dt)
{
    // The panel's hover and breathing keep their time, but the dial draws neither: only the
    // dial's own picture asks for a repaint.
    GlassPanel::animationTick (dt);
    paramSmooth.advance (dt);
    const auto& theme = ThemeManager::getInstance();

    display.retarget (displayTarget(), theme.motion.instant, &ease::outQuart);
    const auto displayMoved = display.advance (dt);
    const auto intensity = display.current;
    onlyMotionMoved = false;

    if (theme.reduceMotion || ! (intensity > 0.015f))
    {
        phaseClock = 0.0;
        return displayMoved;
    }

    phaseClock += dt;

    if (phaseClock < motionStep)
        return displayMoved;

    const auto step = std::floor (phaseClock * 12.0) / 12.0;
    phaseClock -= step;
    phases.ambient = wrapped (phases.ambient + (float) (step / 3.0));
    phases.heat = wrapped (phases.heat + (float) (step * (0.12 + 1.88 * std::pow ((double) intensity, 1.25))));
    onlyMotionMoved = ! displayMoved;
    return true;
}

juce::Rectangle<int> GallixHero::animationRegion()
{
    // A step of the ambient motion alone changes only what it moves; anything else, all of it.
    return onlyMotionMoved ? HeroPainter::motionArea (paintValues()) : juce::Rectangle<int>();
}

bool GallixHero::animationRegions (juce::RectangleList<int>& regions)
{
    return onlyMotionMoved && painter.motionRegions (paintValues(), valueText, regions);
}

HeroPaintValues GallixHero::paintValues() const
{
    return HeroPaintValues::compute (getWidth(), getHeight(), display.current, phases.ambient, phases.heat,
                                     mascot.frameCount, ThemeManager::getInstance().color);
}

void GallixHero::paint (juce::Graphics& g)
{
    painter.paint (g, paintValues(), valueText, PixelGrid::of (*this, g), context->isResizing());
}

//==============================================================================
void GallixHero::mouseDown (const juce::MouseEvent& e)
{
    input->mouseDown (e);
}

void GallixHero::mouseDrag (const juce::MouseEvent& e)
{
    input->mouseDrag (e);
}

void GallixHero::mouseUp (const juce::MouseEvent& e)
{
    input->mouseUp (e);
}

void GallixHero::mouseDoubleClick (const juce::MouseEvent& e)
{
    input->mouseDoubleClick (e);
}

void GallixHero::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    input->mouseWheelMove (e, wheel);
}

bool GallixHero::keyPressed (const juce::KeyPress& key)
{
    return input->keyPressed (key);
}

std::unique_ptr<juce::AccessibilityHandler> GallixHero::createAccessibilityHandler()
{
    struct HeroHandler : juce::AccessibilityHandler
    {
        // "40", "40 %" and "40.5" are all percentages; text without a leading number is 0 %.
        explicit HeroHandler (GallixHero& owner)
            : juce::AccessibilityHandler (owner, juce::AccessibilityRole::slider, {},
                                          { std::make_unique<DialInput::AccessibleValue> (
                                              *owner.input,
                                              [&owner] { return owner.valueText; },
                                              [] (const juce::String& text) { return (float) (text.getDoubleValue() * 0.01); }) })
        {
        }

        juce::String getTitle() const override { return "BRULE"; }
    };

    return std::make_unique<HeroHandler> (*this);
}

} // namespace brulator::ui
