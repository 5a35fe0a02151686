// The base interface of every component, event, parser, module and entity
// component implementation, and the ids by which an object is asked for one of
// its faces.
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

// The core's ids are small numbers; a plug-in module numbers its own as its
// module id shifted left by 16 bits, or'ed with a running number.
constexpr oeUInt OE_IID_MODULE = 4;
constexpr oeUInt OE_IID_OBJECT = 5;
constexpr oeUInt OE_IID_EVENT = 7;
constexpr oeUInt OE_IID_ENTITY_COMPONENT_IMPL = 10;
// The entity component record answers both.
constexpr oeUInt OE_IID_ENTITY_COMPONENT = 11;
constexpr oeUInt OE_IID_ENTITY_COMPONENT_2 = 12;
// An entity state answers it with itself.
constexpr oeUInt OE_IID_ENTITY_STATE = 13;
constexpr oeUInt OE_IID_SCENE_UPDATER = 14;
constexpr oeUInt OE_IID_SCRIPTABLE = 15;
constexpr oeUInt OE_IID_SCRIPT_VALUE_TYPE = 16;
// An entity component implementation that handles its own studio edits.
constexpr oeUInt OE_IID_ENTITY_COMPONENT_EDIT_HANDLER = 18;
constexpr oeUInt OE_IID_SIMPLE_EVENT = 23;
constexpr oeUInt OE_IID_UNDO_COMMAND = 24;
constexpr oeUInt OE_IID_UNDO_MANAGER = 25;
constexpr oeUInt OE_IID_NETWORK = 26;
constexpr oeUInt OE_IID_DIAGNOSTICS = 29;
constexpr oeUInt OE_IID_FILE_MANAGER = 30;
constexpr oeUInt OE_IID_NETWORK_PROPERTY_SET = 31;
constexpr oeUInt OE_IID_PROPTREE_PARSER = 33;
constexpr oeUInt OE_IID_RESOURCE_MANAGER = 34;
constexpr oeUInt OE_IID_CORE_SCRIPTING = 36;
// The simple XML parser ("SimpleXMLParser").
constexpr oeUInt OE_IID_XML_PARSER = 37;
constexpr oeUInt OE_IID_CSV_PARSER = 39;
constexpr oeUInt OE_IID_XML_DOCUMENT = 40;
constexpr oeUInt OE_IID_SCENE = 43;
constexpr oeUInt OE_IID_STUDIO_SCENE = 44;
constexpr oeUInt OE_IID_SCENE_IMPL = 45;
constexpr oeUInt OE_IID_LUA = 46;
constexpr oeUInt OE_IID_LUA_SCENE_STATE = 47;
constexpr oeUInt OE_IID_SCRIPT_VALUE_LUA = 48;
constexpr oeUInt OE_IID_SET_PROPERTY_COMMAND = 49;
// The entity state face of the entity sync event.
constexpr oeUInt OE_IID_ENTITY_SYNC_EVENT = 52;
// The remote-control module's components (module 30).
constexpr oeUInt OE_IID_REMOTE_CONTROL_CONNECTION = 0x1E0001;
constexpr oeUInt OE_IID_REMOTE_CONTROL_TRANSMITTER = 0x1E0002;
constexpr oeUInt OE_IID_REMOTE_CONTROL_RECEIVER = 0x1E0003;
// Components of plug-ins.
constexpr oeUInt OE_IID_INPUT = 0x10001;
constexpr oeUInt OE_IID_GRAPHICS = 0x640001;
constexpr oeUInt OE_IID_GRAPHICS_DEBUG = 0x640013;
constexpr oeUInt OE_IID_STUDIO = 0x3E80001;

namespace OE
{
class IObject
{
public:
    // Puts the interface with the id at ppInterface; OE_F_NO_INTERFACE for an
    // id the object does not serve.
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;
    // Gives the caller's reference back.
    virtual void release() = 0;

protected:
    // Objects go away through release(), never through delete on the
    // interface. Not virtual: a virtual destructor here would take two slots
    // before every derived interface's own operations.
    ~IObject() = default;
};
}
