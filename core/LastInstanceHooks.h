#pragma once

namespace brulator
{

/** What runs when the last processor of the process is destroyed, before the update check
    stops.

    Process-wide caches outside the core (the UI's tracked text and assets) add the emptying of
    their contents here when they are first created, so the processor knows nothing of them.
*/
class LastInstanceHooks
{
public:
    using Hook = void (*)();

    /** Adds `hook` once; adding the same function again does nothing. Any thread. */
    static void add (Hook hook);

    /** Calls every hook, in the order they were added. */
    static void runAll();
};

} // namespace brulator
