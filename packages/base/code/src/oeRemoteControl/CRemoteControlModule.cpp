/*
 * Builds the remote-control module and holds its single instance. The constructor creates a
 * factory each for connections, transmitters and receivers, announces it and hands it over with a
 * matching delete function. RegisterRemoteControlModule creates and registers the instance, and
 * UnregisterRemoteControlModule takes it down again.
 */
#include "oeRemoteControl/CRemoteControlModule.h"

#include "oeCore/oeRemoteControl.h"
#include "oeRemoteControl/CConnection.h"
#include "oeRemoteControl/CRemoteControlReceiver.h"
#include "oeRemoteControl/CRemoteControlTransmitter.h"

namespace OE
{
namespace
{
CRemoteControlModule* g_pRemoteControlModule = nullptr;

// Gives the void pointer its type back, so that the right destructor runs; the template argument
// must be the type that was adopted.
template<class FACTORY>
void DeleteFactory(void* pFactory)
{
    delete static_cast<FACTORY*>(pFactory);
}
}

CRemoteControlModule::CRemoteControlModule()
    : COwningModule(REMOTE_CONTROL_MODULE_ID, "oeRemoteControl", "RemoteControl module.")
{
    m_Info.szFilename = REMOTE_CONTROL_MODULE_HEADER;
    CConnection::FACTORY* const pConnections = new CConnection::FACTORY(CConnection::FACTORY_INFO);
    addComponentFactory(pConnections);
    adopt(pConnections, &DeleteFactory<CConnection::FACTORY>);
    CRemoteControlTransmitter::FACTORY* const pTransmitters =
        new CRemoteControlTransmitter::FACTORY(CRemoteControlTransmitter::FACTORY_INFO);
    addComponentFactory(pTransmitters);
    adopt(pTransmitters, &DeleteFactory<CRemoteControlTransmitter::FACTORY>);
    CRemoteControlReceiver::FACTORY* const pReceivers =
        new CRemoteControlReceiver::FACTORY(CRemoteControlReceiver::FACTORY_INFO);
    addComponentFactory(pReceivers);
    adopt(pReceivers, &DeleteFactory<CRemoteControlReceiver::FACTORY>);
    addResultInfo(OE_F_TIMEOUT, "OE_F_TIMEOUT");
    addResultInfo(OE_F_CONNECTION_CLOSED, "OE_F_CONNECTION_CLOSED");
}

CRemoteControlModule* GetRemoteControlModule() { return g_pRemoteControlModule; }

oeResult RegisterRemoteControlModule()
{
    // A repeated call succeeds without a second module.
    if (g_pRemoteControlModule)
        return 0;
    g_pRemoteControlModule = new CRemoteControlModule();
    return RegisterModule(g_pRemoteControlModule);
}

void UnregisterRemoteControlModule()
{
    CRemoteControlModule* const pModule = g_pRemoteControlModule;
    // Cleared first, so GetRemoteControlModule already answers null while the module is taken
    // down.
    g_pRemoteControlModule = nullptr;
    if (!pModule)
        return;
    // The module must leave the registry before its memory goes.
    UnregisterModule(pModule);
    delete pModule;
}
}
