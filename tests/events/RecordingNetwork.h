// A "Network" component that keeps what the core sends through it: the
// bytes, the two send parameters and where they went. Its peers and its
// server are numbered addresses; two addresses are equal when their numbers are.
#pragma once

#include "oeCore/oeNetwork.h"
#include "oeCore/oeObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OETest
{
class CPeerAddress final : public OE::INetworkAddress
{
public:
    explicit CPeerAddress(oeUInt number) : m_Number(number) {}
    virtual ~CPeerAddress() = default;
    bool equals(const OE::INetworkAddress* pOther) const override
    {
        return pOther && static_cast<const CPeerAddress*>(pOther)->m_Number == m_Number;
    }
    oeUInt number() const { return m_Number; }

private:
    oeUInt m_Number;
};

struct SENT_MESSAGE
{
    // "to 2" for a send to the address numbered 2, "all" for a broadcast.
    std::string to;
    std::vector<uint8_t> bytes;
    oeUInt sendParam1;
    oeUInt sendParam2;
};

class CRecordingNetwork final : public OE::INetwork
{
public:
    virtual ~CRecordingNetwork() = default;

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_NETWORK && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = id == OE_IID_NETWORK ? static_cast<void*>(static_cast<OE::INetwork*>(this))
                                            : static_cast<void*>(static_cast<OE::IObject*>(this));
        return 0;
    }
    void release() override {}

    OE::INetworkAddress* getServerAddress() override { return m_pServer.get(); }
    oeResult sendTo(const void* pData, oeUInt size, oeUInt sendParam1, oeUInt sendParam2,
                    OE::INetworkAddress* pTo) override
    {
        record("to " + std::to_string(static_cast<CPeerAddress*>(pTo)->number()), pData, size, sendParam1, sendParam2);
        return 0;
    }
    oeUInt getNumPeers() override { return static_cast<oeUInt>(m_Peers.size()); }
    OE::INetworkAddress* getPeer(oeUInt index) override
    {
        return index < m_Peers.size() ? m_Peers[index].get() : nullptr;
    }
    oeResult broadcast(const void* pData, oeUInt size, oeUInt sendParam1, oeUInt sendParam2) override
    {
        record("all", pData, size, sendParam1, sendParam2);
        return 0;
    }

    // Peers numbered from 1; a null entry stands for a peer slot the transport has emptied.
    void addPeer(oeUInt number) { m_Peers.emplace_back(number ? new CPeerAddress(number) : nullptr); }
    void setServer(oeUInt number) { m_pServer.reset(new CPeerAddress(number)); }

    std::vector<SENT_MESSAGE> sent;

private:
    void record(const std::string& to, const void* pData, oeUInt size, oeUInt sendParam1, oeUInt sendParam2)
    {
        const uint8_t* const pBytes = static_cast<const uint8_t*>(pData);
        sent.push_back({to, std::vector<uint8_t>(pBytes, pBytes + size), sendParam1, sendParam2});
    }

    std::vector<std::unique_ptr<CPeerAddress>> m_Peers;
    std::unique_ptr<CPeerAddress> m_pServer;
};
}
