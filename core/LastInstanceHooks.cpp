/*
 * Keeps one process-wide list of plain functions behind a mutex. Running the hooks leaves the list
 * as it is, so a later run calls the same ones again.
 */
#include "core/LastInstanceHooks.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace brulator
{

namespace
{
    struct Registry
    {
        std::mutex lock;
        std::vector<LastInstanceHooks::Hook> hooks;
    };

    Registry& registry()
    {
        // Built on the first call, so add works even while other files' statics are still being
        // initialised.
        static Registry instance;
        return instance;
    }
} // namespace

void LastInstanceHooks::add (Hook hook)
{
    if (hook == nullptr)
        return;

    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);

    if (std::find (r.hooks.begin(), r.hooks.end(), hook) == r.hooks.end())
        r.hooks.push_back (hook);
}

void LastInstanceHooks::runAll()
{
    auto& r = registry();
    std::vector<Hook> toRun;

    {
        // Called outside the lock, so that a hook may add another.
        const std::lock_guard<std::mutex> guard (r.lock);
        toRun = r.hooks;
    }

    for (auto* hook : toRun)
        hook();
}

} // namespace brulator
