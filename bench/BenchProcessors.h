#pragma once

// The processor as the block benchmarks and the block-cost tool run it, without the benchmark
// library, which the block-cost tool does not link.

#include "tools/render/OfflineRender.h"

#include "StereoNoise.h"

#include <memory>
#include <utility>

namespace brulator::bench
{
    /** A processor at 48 kHz prepared for one block size, at a quality (0 = 2x, 1 = 4x, 2 = 8x)
        with a patch: the default (0), brule at 100 % (1), and brule at 100 % with pitch,
        scatter, width, bass mono and all four LFO destinations on (2). */
    inline std::unique_ptr<BrulatorProcessor> makeProcessor (int quality, int patch, int preparedBlock)
    {
        constexpr double sampleRate = 48000.0;
        auto processor = std::make_unique<BrulatorProcessor>();
        render::setParameter (*processor, "oversample", (float) quality);

        if (patch >= 1)
            render::setParameter (*processor, "brule", 100.0f);

        if (patch >= 2)
            for (auto [id, value] : { std::pair { "pitch", -7.0f }, { "pitchMode", 2.0f }, { "pitchBlend", 100.0f },
                                      { "scatterOn", 1.0f }, { "scatterAmt", 70.0f }, { "width", 150.0f },
                                      { "bassMono", 120.0f }, { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f },
                                      { "lfoPanOn", 1.0f }, { "lfoBruleOn", 1.0f }, { "lfoRate", 7.0f } })
                render::setParameter (*processor, id, value);

        processor->setRateAndBufferSizeDetails (sampleRate, preparedBlock);
        processor->prepareToPlay (sampleRate, preparedBlock);
        return processor;
    }
} // namespace brulator::bench
