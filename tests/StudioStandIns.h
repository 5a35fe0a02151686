// Stand-ins for what a studio publishes: its "Studio" instance, which studio
// scenes tell of their edits, and a "RemoteControlTransmitter" that keeps the
// messages handed to it instead of sending them. With bKeep false both take
// what they are given and keep nothing (for benchmarks).
#pragma once

#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeStudio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace OETest
{
// "82:<text>" for each notification; the action runs after it is noted.
class CRecordingStudio final : public OE::IStudio
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_STUDIO && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IStudio*>(this);
        return 0;
    }
    void release() override {}
    oeResult notify(oeInt code, oeConstStr szText) override
    {
        if (bKeep)
            heard.push_back(std::to_string(code) + ":" + (szText ? szText : "(null)"));
        if (action)
            action();
        return 0;
    }

    bool bKeep = true;
    std::vector<std::string> heard;
    std::function<void()> action;
};

// Each message handed over, whole, as its bytes.
class CRecordingTransmitter final : public OE::IRemoteControlTransmitter
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_REMOTE_CONTROL_TRANSMITTER && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IRemoteControlTransmitter*>(this);
        return 0;
    }
    void release() override {}
    uint8_t getNumReceivers() override { return 1; }
    const OE::RC_SOCKET_ADDRESS* getReceiverAddress(oeUInt) override { return nullptr; }
    oeResult update() override { return 0; }
    oeResult send(OE::RC_MESSAGE_HEADER* pMsg) override
    {
        if (bKeep)
            messages.emplace_back(reinterpret_cast<const char*>(pMsg), uint32_t{pMsg->size});
        return 0;
    }

    // The message as its receiver would read it, zeroed past what was sent.
    OE::RC_MESSAGE message(size_t i) const
    {
        OE::RC_MESSAGE message;
        std::memset(&message, 0, sizeof message);
        std::memcpy(&message, messages[i].data(), std::min(messages[i].size(), sizeof message));
        return message;
    }
    // One readable line a message: "set E.C.p v", "create E T priority flags",
    // "destroy E deferred", "clone S N flag", "file F".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < messages.size(); ++i)
            texts.push_back(describe(message(i)));
        return texts;
    }

    bool bKeep = true;
    std::vector<std::string> messages;

private:
    static std::string describe(const OE::RC_MESSAGE& message)
    {
        switch (message.header.type)
        {
        case OE::RC_MESSAGE_SET_PROPERTY:
            return std::string("set ") + message.setProperty.szEntityName + "." + message.setProperty.szComponentName +
                   "." + message.setProperty.szPropertyName + " " + message.setProperty.szValue;
        case OE::RC_MESSAGE_CREATE_ENTITY:
            return std::string("create ") + message.createEntity.szEntityName + " " +
                   message.createEntity.szTemplateName + " " + std::to_string(message.createEntity.priority) + " " +
                   std::to_string(message.createEntity.flags);
        case OE::RC_MESSAGE_DESTROY_ENTITY:
            return std::string("destroy ") + message.destroyEntity.szEntityName + " " +
                   std::to_string(message.destroyEntity.deferred);
        case OE::RC_MESSAGE_CLONE_ENTITY:
            return std::string("clone ") + message.cloneEntity.szSourceName + " " + message.cloneEntity.szNewName +
                   " " + std::to_string(message.cloneEntity.flag);
        case OE::RC_MESSAGE_FILE_HEADER:
            return std::string("file ") + message.fileHeader.szFileName;
        default:
            return "type " + std::to_string(message.header.type);
        }
    }
};
}
