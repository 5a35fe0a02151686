/*
 * Fetches the shared resource manager on each call and asks it for a read-only text stream on an
 * existing file, handing the stream out only when both steps succeeded.
 */
#include "oeCore/resources/ResourceTextFile.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeResourceManager.h"

namespace OE
{
oeResult OpenResourceTextFile(oeConstStr szFileName, ITextStream** ppStream, bool* pbNoManager)
{
    *ppStream = nullptr;
    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    // Set before the early return, so that the caller has the answer either way.
    if (pbNoManager)
        *pbNoManager = OE_FAILED(result);
    if (OE_FAILED(result))
        return result;
    ITextStream* pStream = nullptr;
    result = static_cast<IResourceManager*>(pInterface)->openTextFile(szFileName, FILE_OPEN_READ | FILE_OPEN_EXISTING,
                                                                      &pStream);
    if (OE_SUCCEEDED(result) && !pStream)
        result = OE_F_FAIL;
    if (OE_SUCCEEDED(result))
        *ppStream = pStream;
    return result;
}
}
