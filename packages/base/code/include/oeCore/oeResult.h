// Result codes: bit 31 marks a failure, bits 16 to 30 hold the id of the module
// that defines the code (0 for the core), bits 0 to 15 the code itself.
#pragma once

#include "oeCore/oeTypes.h"

// Failures the core uses without registering a name: their log lines show the
// number alone.
constexpr oeResult OE_F_FAIL = static_cast<oeResult>(0x80000001u);
constexpr oeResult OE_F_NOT_IMPLEMENTED = static_cast<oeResult>(0x80000003u);
constexpr oeResult OE_F_INVALID_ARG = static_cast<oeResult>(0x80000004u);
constexpr oeResult OE_F_UNKNOWN = static_cast<oeResult>(0x80000005u);
constexpr oeResult OE_F_OUT_OF_MEMORY = static_cast<oeResult>(0x80000006u);
// CreateSystem and UpdateSystem caught an exception of the application or a
// plug-in (logged on "_error"): the host ends as for one thrown at it.
constexpr oeResult OE_F_UNHANDLED_EXCEPTION = static_cast<oeResult>(0x80000007u);
constexpr oeResult OE_F_NO_INTERFACE = static_cast<oeResult>(0x80000008u);
constexpr oeResult OE_F_ASSERT = static_cast<oeResult>(0x8000000Au);
// A scene load stopped through IScene::setCancelLoad.
constexpr oeResult OE_F_LOAD_CANCELLED = static_cast<oeResult>(0x8000005Cu);

// Named failures of the foundation; the core module registers their names.
constexpr oeResult OE_F_INVALID_MEM_STILL_ALLOCATED = static_cast<oeResult>(0x80000014u);
constexpr oeResult OE_F_AGED_MEMORY_NOT_DEFINED = static_cast<oeResult>(0x80000015u);
constexpr oeResult OE_F_INVALID_HSTRING = static_cast<oeResult>(0x8000001Eu);
constexpr oeResult OE_F_NULL_DESTINATION_BUFFER = static_cast<oeResult>(0x8000001Fu);
constexpr oeResult OE_F_DESTINATION_BUFFER_TOO_SMALL = static_cast<oeResult>(0x80000020u);
constexpr oeResult OE_F_TIMER_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x80000023u);

// Named failures of the XML document (oeCore/oeXMLDocument.h): an operation
// the node's type does not have, and a child or attribute of the wrong type.
constexpr oeResult OE_F_XML_OPERATION_NOT_SUPPORTED = static_cast<oeResult>(0x8000003Cu);
constexpr oeResult OE_F_XML_INVALID_NODE_TYPE = static_cast<oeResult>(0x8000003Du);

// Named failures of property and command reflection.
constexpr oeResult OE_F_UNKNOWN_SCRIPT_VALUE_TYPE = static_cast<oeResult>(0x80000064u);
constexpr oeResult OE_F_INVALID_PROPERTY = static_cast<oeResult>(0x80000068u);
constexpr oeResult OE_F_INVALID_PROPERTY_TYPE = static_cast<oeResult>(0x80000069u);
constexpr oeResult OE_F_PROPERTY_SET_NOT_SUPPORTED = static_cast<oeResult>(0x8000006Cu);
constexpr oeResult OE_F_INVALID_COMMAND = static_cast<oeResult>(0x80000072u);
constexpr oeResult OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS = static_cast<oeResult>(0x80000073u);

// Named results of the entity framework.
constexpr oeResult OE_S_ENTITY_ALREADY_HAS_TAG = 200;
constexpr oeResult OE_F_INVALID_PROPERTY_NAME = static_cast<oeResult>(0x80000070u);
constexpr oeResult OE_F_NO_ACTIVE_SCENE = static_cast<oeResult>(0x800000C8u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_TEMPLATE = static_cast<oeResult>(0x800000CCu);
constexpr oeResult OE_F_INVALID_ENTITY_TEMPLATE_NAME = static_cast<oeResult>(0x800000CDu);
constexpr oeResult OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR = static_cast<oeResult>(0x800000CEu);
constexpr oeResult OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000CFu);
constexpr oeResult OE_F_ENTITY_COMPONENT_TEMPLATE_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000D0u);
constexpr oeResult OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED = static_cast<oeResult>(0x800000D1u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT = static_cast<oeResult>(0x800000D2u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_TEMPLATE_PROPERTY = static_cast<oeResult>(0x800000D3u);
constexpr oeResult OE_F_INVALID_LAYER_NAME = static_cast<oeResult>(0x800000D4u);
constexpr oeResult OE_F_UNKNOWN_LAYER_NAME = static_cast<oeResult>(0x800000D5u);
constexpr oeResult OE_F_LAYER_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000D6u);
constexpr oeResult OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER = static_cast<oeResult>(0x800000D8u);
constexpr oeResult OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER = static_cast<oeResult>(0x800000D9u);
constexpr oeResult OE_F_INVALID_ENTITY_COMPONENT = static_cast<oeResult>(0x800000DAu);
constexpr oeResult OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE = static_cast<oeResult>(0x800000DBu);
constexpr oeResult OE_F_INVALID_ENTITY_COMPONENT_TYPE = static_cast<oeResult>(0x800000DCu);
constexpr oeResult OE_F_INVALID_ENTITY_COMPONENT_NAME = static_cast<oeResult>(0x800000DDu);
constexpr oeResult OE_F_UNKNOWN_ENTITY_COMPONENT_NAME = static_cast<oeResult>(0x800000DEu);
constexpr oeResult OE_F_INVALID_ENTITY_COMPONENT_INDEX = static_cast<oeResult>(0x800000DFu);
constexpr oeResult OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000E0u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_PROPERTY_NAME = static_cast<oeResult>(0x800000E1u);
constexpr oeResult OE_F_INVALID_ENTITY_PROPERTY_NAME = static_cast<oeResult>(0x800000E2u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_COMMAND_NAME = static_cast<oeResult>(0x800000E3u);
constexpr oeResult OE_F_INVALID_ENTITY = static_cast<oeResult>(0x800000E4u);
constexpr oeResult OE_F_INVALID_ENTITY_NAME = static_cast<oeResult>(0x800000E5u);
constexpr oeResult OE_F_UNKNOWN_ENTITY_NAME = static_cast<oeResult>(0x800000E6u);
constexpr oeResult OE_F_ENTITY_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000E7u);
constexpr oeResult OE_F_ENTITY_UNSUPPORTED_MODE = static_cast<oeResult>(0x800000E8u);
constexpr oeResult OE_F_INVALID_ENTITY_PROPERTY = static_cast<oeResult>(0x800000ECu);
constexpr oeResult OE_F_UNKNOWN_ENTITY_TAG = static_cast<oeResult>(0x800000F6u);
constexpr oeResult OE_F_INVALID_ENTITY_TAG_NAME = static_cast<oeResult>(0x800000F7u);
constexpr oeResult OE_F_ENTITY_TAG_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000F8u);
// A component's load answers it to be left out of its entity.
constexpr oeResult OE_F_IGNORE_ENTITY_COMPONENT = static_cast<oeResult>(0x800000F9u);
constexpr oeResult OE_F_UNKNOWN_REFERENCE_SCENE_NAME = static_cast<oeResult>(0x800000FAu);
constexpr oeResult OE_F_REFERENCE_SCENE_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000FBu);
constexpr oeResult OE_F_INVALID_REFERENCE_SCENE_ID = static_cast<oeResult>(0x800000FCu);
constexpr oeResult OE_F_UNKNOWN_TEMPLATE_META_PROPERTY = static_cast<oeResult>(0x800000FDu);
constexpr oeResult OE_F_NOT_SUPPORTED_BY_NETWORK_MODE = static_cast<oeResult>(0x80000100u);

// Named results of scenes and the scene list.
constexpr oeResult OE_F_SCENE_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x800000CAu);
constexpr oeResult OE_F_SCENE_CLEARING = static_cast<oeResult>(0x800000F2u);
constexpr oeResult OE_F_SCENE_SAVING = static_cast<oeResult>(0x800000F3u);
constexpr oeResult OE_F_SCENE_UPDATING = static_cast<oeResult>(0x800000F4u);
constexpr oeResult OE_F_INVALID_ENTITY_NETWORK_ID = static_cast<oeResult>(0x800000FFu);
constexpr oeResult OE_F_SCENE_COMPONENT_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x80000102u);
constexpr oeResult OE_F_UNKNOWN_SCENE_COMPONENT = static_cast<oeResult>(0x80000103u);
constexpr oeResult OE_F_ALREADY_IN_SCENE_UPDATER = static_cast<oeResult>(0x80000104u);

// Named failures of the Lua host.
constexpr oeResult OE_F_LUA_EXECUTE_ERROR = static_cast<oeResult>(0x80000096u);
constexpr oeResult OE_F_LUA_STATE_NAME_ALREADY_EXISTS = static_cast<oeResult>(0x80000097u);
constexpr oeResult OE_F_LUA_NO_DEFAULT_STATE = static_cast<oeResult>(0x80000098u);

namespace OE
{
// One named code. A module keeps its records sorted by the code taken as
// unsigned, and owns them while it is registered.
struct RESULT_INFO
{
    oeResult code;
    oeConstStr szName;
};
}

// The record of a code, or null when no registered module has the code's id or
// the module has no record for it. The caller neither frees nor keeps it.
OE_C_API const OE::RESULT_INFO* GetResultInfo(oeResult code);
