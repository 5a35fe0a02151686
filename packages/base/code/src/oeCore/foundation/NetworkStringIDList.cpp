/*
 * Storage for the table's two pointers, null before any code runs.
 */
#include "oeCore/foundation/NetworkStringIDList.h"

namespace OE
{
CNetworkStringSet* g_pNetworkStrings = nullptr;
CNetworkStringIdIndex* g_pNetworkStringIds = nullptr;
}
