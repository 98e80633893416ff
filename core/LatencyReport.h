#pragma once

#include <atomic>
#include <optional>

namespace brulator
{

/** The latency the chain last computed and the one last reported to the host.

    The chain requests on whatever thread it runs; the report is taken on the message thread.
    Both values are atomic 32-bit integers and no lock is taken, so the audio thread may
    request.
*/
class LatencyReport
{
public:
    /** Stores a newly computed latency; true when it differs from the last report. Stored even
        when it equals the report: a latency that changed and came back before its report must
        not leave the intermediate value pending. */
    bool request (int latency) noexcept
    {
        pending.store (latency, std::memory_order_relaxed);
        return latency != reported.load (std::memory_order_relaxed);
    }

    /** Message thread: the latency to tell the host when it differs from the last report,
        which it then becomes. The first call always reports, since nothing was reported yet. */
    std::optional<int> takeChange() noexcept
    {
        const auto latest = pending.load (std::memory_order_relaxed);

        if (latest == reported.load (std::memory_order_relaxed))
            return std::nullopt;

        reported.store (latest, std::memory_order_relaxed);
        return latest;
    }

    int getPending() const noexcept { return pending.load (std::memory_order_relaxed); }

    /** The last reported latency; −1 before the first report. */
    int getReported() const noexcept { return reported.load (std::memory_order_relaxed); }

private:
    std::atomic<int> pending { 0 };
    std::atomic<int> reported { -1 };
};

} // namespace brulator
