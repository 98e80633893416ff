#include <X11/Xlib.h>

namespace brulator::test
{

// Hosts install an X error handler for their plug-ins, and JUCE installs one of its own only in
// stand-alone applications. Without any, Xlib ends the process at the first error, such as the
// window-manager atoms that a bare virtual display lacks when a window is opened.
void tolerateXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

} // namespace brulator::test
