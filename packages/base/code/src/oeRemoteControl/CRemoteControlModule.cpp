#include "oeRemoteControl/CRemoteControlModule.h"

#include "oeCore/oeRemoteControl.h"
#include "oeRemoteControl/CConnection.h"

namespace OE
{
namespace
{
CRemoteControlModule* g_pRemoteControlModule = nullptr;

void DeleteConnectionFactory(void* pFactory) { delete static_cast<CConnection::FACTORY*>(pFactory); }
}

CRemoteControlModule::CRemoteControlModule()
    : COwningModule(REMOTE_CONTROL_MODULE_ID, "oeRemoteControl", "RemoteControl module.")
{
    m_Info.szFilename = REMOTE_CONTROL_MODULE_HEADER;
    // The transmitter's and the receiver's factories follow this one.
    CConnection::FACTORY* const pConnections = new CConnection::FACTORY(CConnection::FACTORY_INFO);
    addComponentFactory(pConnections);
    adopt(pConnections, &DeleteConnectionFactory);
    addResultInfo(OE_F_TIMEOUT, "OE_F_TIMEOUT");
    addResultInfo(OE_F_CONNECTION_CLOSED, "OE_F_CONNECTION_CLOSED");
}

CRemoteControlModule* GetRemoteControlModule() { return g_pRemoteControlModule; }

oeResult RegisterRemoteControlModule()
{
    if (g_pRemoteControlModule)
        return 0;
    g_pRemoteControlModule = new CRemoteControlModule();
    return RegisterModule(g_pRemoteControlModule);
}

void UnregisterRemoteControlModule()
{
    CRemoteControlModule* const pModule = g_pRemoteControlModule;
    g_pRemoteControlModule = nullptr;
    if (!pModule)
        return;
    UnregisterModule(pModule);
    delete pModule;
}
}
