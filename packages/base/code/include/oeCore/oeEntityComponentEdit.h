// How an entity component takes over the undoable handling of its own edits
// in a studio scene: its implementation answers
// OE_IID_ENTITY_COMPONENT_EDIT_HANDLER, and the studio asks it for an edit
// object for each property set or command run through the studio scene. The
// studio then applies and reverts the edit through that object instead of
// setting the property or running the command itself.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

namespace OE
{
// One undoable edit of a component, owned by the studio's command that asked
// for it and given back with release. The history may keep it after its
// component is gone: it holds what it needs (a reference, or a name to find
// the component by) and refuses what it can no longer do.
class IEntityComponentEdit
{
public:
    // Held for later use; the core never calls it.
    virtual oeResult reserved() = 0;
    // Does the edit, again after a revert. A command edit puts the command's
    // result into pResult (a cleared value the studio owns); a property
    // edit is given null.
    virtual oeResult apply(SCRIPT_VALUE* pResult) = 0;
    virtual oeResult revert() = 0;
    virtual void release() = 0;

protected:
    ~IEntityComponentEdit() = default;
};

// The face a component implementation serves under
// OE_IID_ENTITY_COMPONENT_EDIT_HANDLER. It lives as long as the
// implementation; the studio takes no reference on it.
class IEntityComponentEditHandler
{
public:
    // Held for later use; the core never calls it.
    virtual oeResult reserved1() = 0;
    // An edit that sets the property to the value (lent for the call). An
    // answer of success with a null edit lets the studio set the property.
    virtual oeResult createPropertyEdit(oeConstStr szProperty, const SCRIPT_VALUE* pValue,
                                        IEntityComponentEdit** ppEdit) = 0;
    // Held for later use; the core never calls it.
    virtual oeResult reserved2() = 0;
    // An edit that runs the command with the arguments (lent for the call;
    // null when there are none).
    virtual oeResult createCommandEdit(oeConstStr szCommand, oeUInt numArgs, const SCRIPT_VALUE* pArgs,
                                       IEntityComponentEdit** ppEdit) = 0;

protected:
    ~IEntityComponentEditHandler() = default;
};
}
