/*
 * Builds a run's add-ons from the settings, sorted into one bucket per chain position, and runs
 * the add-ons of one position over a buffer, giving each a share of the run's progress. The chain
 * owns its add-ons and destroys them in a fixed order, both on destruction and before a
 * move-assignment takes another chain's buckets.
 */
#include "engine/chain/processor_chain.h"

#include <utility>

ProcessorChain& ProcessorChain::operator=(ProcessorChain&& other) noexcept
{
    // Without this check, a self-move would destroy the add-ons it is about to keep.
    if (this != &other)
    {
        DestroyAddons();
        buckets = std::move(other.buckets);
    }
    return *this;
}

ProcessorChain::~ProcessorChain()
{
    DestroyAddons();
}

// Spelled out because the order in which std::vector destroys its elements is
// not specified.
void ProcessorChain::DestroyAddons() noexcept
{
    for (int position = kChainPositionCount - 1; position >= 0; --position)
    {
        ProcessorBucket& bucket = buckets[position];
        for (std::unique_ptr<IAudioProcessor>& processor : bucket)
        {
            processor.reset();
        }
        bucket.clear();
    }
}

namespace
{

// Positions 0 to 3 keep their own bucket; any other value, such as 7 or -1, goes to the PRELIMITER
// bucket, 4.
int BucketOfPosition(int position)
{
    if (position >= ChainPreMatch && position <= ChainStereoImage)
    {
        return position;
    }
    return ChainPreLimiter;
}

} // namespace

ProcessorChain BuildProcessorChain(const MasteringSettings& settings,
                                   const ProcessorFactory& createProcessor)
{
    ProcessorChain chain;
    for (const ChainEntry& entry : settings.addons)
    {
        if (!entry.enabled)
        {
            continue;
        }
        std::unique_ptr<IAudioProcessor> processor = createProcessor(entry.id);
        if (!processor)
        {
            continue;
        }
        for (const ChainParameterValue& stored : entry.parameters)
        {
            // The result is ignored, so a refused value is dropped; a later stored value for the
            // same id is set after an earlier one.
            processor->setParameter(stored.id, stored.value);
        }
        const int bucket = BucketOfPosition(processor->chainPosition());
        chain.buckets[bucket].push_back(std::move(processor));
    }
    return chain;
}

void RunChainPosition(const ProcessorBucket& bucket, int position, AudioBuffer& buffer,
                      const ProcessContext& context)
{
    std::vector<IAudioProcessor*> running;
    for (const std::unique_ptr<IAudioProcessor>& processor : bucket)
    {
        if (processor && processor->chainPosition() == position)
        {
            running.push_back(processor.get());
        }
    }
    // Each add-on has an equal share of the position's progress, reported as
    // it starts: a Cancel between two add-ons is heard before the next one.
    ProcessContext own = context;
    // With no add-on for the position, the loop does not run; with three, the shares are 0 to 1/3,
    // 1/3 to 2/3 and 2/3 to 1.
    const double count = static_cast<double>(running.size());
    for (size_t i = 0; i < running.size(); ++i)
    {
        const double from = static_cast<double>(i) / count;
        const double to = static_cast<double>(i + 1) / count;
        own.progress = PartOfProgress(context.progress, from, to);
        if (own.progress)
        {
            own.progress(0.0);
        }
        running[i]->process(buffer, own);
    }
}
