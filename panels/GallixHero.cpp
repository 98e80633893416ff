#include "panels/GallixHero.h"

#include "ui/ThemeManager.h"
#include "ui/ValueReadout.h"

#include <cmath>

namespace brulator::ui
{

namespace
{
    constexpr float wheelScale = 0.25f;

    // The undo step a drag of the dial makes.
    const char* const undoName = "Brule";

    float wrapped (float phase) { return phase - std::floor (phase); }
} // namespace

//==============================================================================
class GallixHero::HeroValue : public juce::AccessibilityValueInterface
{
public:
    explicit HeroValue (GallixHero& owner) : hero (owner) {}

    bool isReadOnly() const override { return false; }

    double getCurrentValue() const override { return hero.normalisedValue(); }

    juce::String getCurrentValueAsString() const override { return hero.valueText; }

    void setValue (double newValue) override { hero.setNormalised ((float) newValue); }

    // "40", "40 %" and "40.5" are all percentages; text without a leading number means 0 %.
    void setValueAsString (const juce::String& text) override
    {
        hero.setNormalised ((float) (text.getDoubleValue() * 0.01));
    }

    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    GallixHero& hero;
};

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

GallixHero::~GallixHero()
{
    // An editor closed in the middle of a drag must not leave the pointer hidden.
    if (dragging)
        ParameterBinding::releaseHiddenPointer();
}

float GallixHero::normalisedValue() const
{
    auto* parameter = getParameter();

    if (parameter == nullptr)
        return 0.0f;

    const auto value = parameter->getValue();
    return std::isfinite (value) ? value : juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
}

void GallixHero::parameterChanged()
{
    auto* parameter = getParameter();
    valueText = parameter != nullptr ? ValueReadout::formatParameter (params::rowBrule, *parameter) : juce::String();
    paramSmooth.retarget (normalisedValue(), ThemeManager::getInstance().motion.instant, &ease::outQuad);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void GallixHero::setNormalised (float normalised)
{
    auto* parameter = getParameter();

    if (parameter == nullptr || std::isnan (normalised))
        return;

    binding->setValueAsCompleteGesture (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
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
    pressShowedMenu = false;

    if (ParameterBinding::isPopupClick (e.mods) && binding->showHostMenu (*this))
    {
        pressShowedMenu = true;
        return;
    }

    if (dragging)
        return;

    if (auto* undo = context->state.undoManager)
        undo->beginNewTransaction (undoName);

    dragging = true;
    dragStartValue = normalisedValue();
    dragStartScreen = localPointToGlobal (e.getEventRelativeTo (this).position);
    e.source.enableUnboundedMouseMovement (true, false);
    binding->beginGesture();
}

void GallixHero::mouseDrag (const juce::MouseEvent& e)
{
    auto* parameter = getParameter();

    if (! dragging || parameter == nullptr)
        return;

    const auto local = e.getEventRelativeTo (this);
    const auto dy = std::nearbyint (local.position.y - local.mouseDownPosition.y);
    const auto pixelsPerRange = e.mods.isShiftDown() ? fineDragPixelsPerRange : dragPixelsPerRange;
    const auto t = juce::jlimit (0.0f, 1.0f, dragStartValue - dy / pixelsPerRange);

    binding->setValueAsPartOfGesture (parameter->convertFrom0to1 (t));
}

void GallixHero::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragging = false;
    auto source = e.source;
    source.enableUnboundedMouseMovement (false);
    source.setScreenPosition (dragStartScreen);
    binding->endGesture();
}

void GallixHero::mouseDoubleClick (const juce::MouseEvent&)
{
    // A second click that showed the host's menu again is not a reset.
    if (dragging || pressShowedMenu)
        return;

    if (auto* parameter = getParameter())
        setNormalised (parameter->getDefaultValue());
}

void GallixHero::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A drag owns the value until the button is released: a wheel step inside it would open a
    // second gesture within the drag's.
    if (dragging || getParameter() == nullptr)
        return;

    setNormalised (normalisedValue() + wheelScale * wheel.deltaY);
}

std::unique_ptr<juce::AccessibilityHandler> GallixHero::createAccessibilityHandler()
{
    struct HeroHandler : juce::AccessibilityHandler
    {
        explicit HeroHandler (GallixHero& owner)
            : juce::AccessibilityHandler (owner, juce::AccessibilityRole::slider, {},
                                          { std::make_unique<HeroValue> (owner) })
        {
        }

        juce::String getTitle() const override { return "BRULE"; }
    };

    return std::make_unique<HeroHandler> (*this);
}

} // namespace brulator::ui
