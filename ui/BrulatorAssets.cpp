/*
 * Finds embedded files by resource name. Both public functions search the name table through
 * indexOf and return null for a null or unknown name.
 */
#include "ui/BrulatorAssets.h"

#include <cstring>

namespace BrulatorAssets
{

namespace
{
    int indexOf (const char* resourceName)
    {
        if (resourceName == nullptr)
            return -1;

        for (int i = 0; i < namedResourceListSize; ++i)
            if (std::strcmp (namedResourceList[i], resourceName) == 0)
                return i;

        return -1;
    }
} // namespace

const char* getNamedResource (const char* resourceName, int& size)
{
    size = 0;

    // Names outside the table stop here with size 0, so the byte lookup receives only listed
    // names.
    if (indexOf (resourceName) < 0)
        return nullptr;

    return BrulatorAssetBytes::getNamedResource (resourceName, size);
}

const char* getNamedResourceOriginalFilename (const char* resourceName)
{
    const auto index = indexOf (resourceName);
    return index < 0 ? nullptr : originalFilenames[index];
}

} // namespace BrulatorAssets
