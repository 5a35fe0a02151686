// Studio scenes: what an editing studio works on. A studio scene wraps one
// scene of the scene list and serves the same IScene face, so that anything
// that reads or drives a scene can be handed a studio scene. Reads pass
// straight to the wrapped scene; edits become undoable commands, kept in the
// studio scene's own undo history, mirrored to running games through the
// "RemoteControlTransmitter" instance and announced to the "Studio" instance.
// A studio scene also tracks whether its scene differs from what was last
// saved. Studio scenes belong to the studio's main thread.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class IUndoCommand;

// The one notification of the "Studio" instance: the undo history changed.
constexpr oeInt STUDIO_NOTIFY_UNDO_HISTORY = 82;

// The face of the studio's "Studio" component instance (OE_IID_STUDIO) that
// studio scenes call.
class IStudio : public IObject
{
public:
    // STUDIO_NOTIFY_UNDO_HISTORY after an edit and after an undo, with the
    // description of the newest undo entry, and before a redo, with that of
    // the entry about to be redone. The text (null when there is none) lives
    // for the call. The answer is not looked at.
    virtual oeResult notify(oeInt code, oeConstStr szText) = 0;

protected:
    ~IStudio() = default;
};

// A studio scene, as CreateStudioScene and GetStudioScene hand it out. Its
// IScene::getInterface is the wrapped scene's: OE_IID_SCENE and
// OE_IID_SCENE_IMPL give the wrapped scene.
//
// IScene operations that a studio scene answers itself:
// - undoable, through a command kept in its history: setReferenceID, every
//   layer edit, createEntity, cloneEntity, renameEntity, addEntityComponent,
//   removeEntityComponent, both setEntityProperty forms,
//   resetEntityProperty, executeEntityCommand, addEntityTag,
//   removeEntityTag, destroyEntity, destroyEntityTag. A studio scene never
//   defers: createEntity with the deferred flag creates at once.
//   createLayer leaves its out place as it is.
// - load (both forms) and save pass on and clear the modified flag; a file
//   load also sends the file to the running games.
// - setCancelLoad does nothing and getCancelLoad answers false; the three
//   reference-scene edits answer OE_F_NOT_IMPLEMENTED; addUpdater passes
//   priority 0 on, addEntityToNetwork its word 0.
class IStudioScene : public IScene
{
public:
    // True unless the property's current value equals what the entity's
    // compiled template gives it, or, when the template gives nothing, the
    // type's default; also true when the value cannot be read at all.
    virtual bool isEntityPropertyOverridden(oeConstStr szEntity, oeConstStr szComponent,
                                            oeConstStr szProperty) = 0;
    // The wrapped scene.
    virtual const IScene* getScene() const = 0;
    virtual IScene* getScene() = 0;
    // True at creation and after every edit; false after a save or a load;
    // after undo, redo and a cancelled group, whether the newest undo entry
    // is another one than when the scene was last saved.
    virtual bool isModified() const = 0;
    virtual oeResult setModified(bool bModified) = 0;
    // A word the studio keeps with the scene; the core never reads it.
    virtual uintptr_t getUserData() const = 0;
    virtual oeResult setUserData(uintptr_t data) = 0;
    // Opens an undo group in which repeated sets of one property merge into
    // one edit that undo reverts to the value from before the first set; it
    // closes as any group does ("Core.endUndoEditGroup").
    virtual oeResult beginMergingUndoGroup(oeConstStr szDescription) = 0;
    // A change raises "SceneStudioEditActivation" on the wrapped scene.
    virtual oeResult setStudioEditActive(bool bActive) = 0;
    virtual bool isStudioEditActive() const = 0;

protected:
    // Studio scenes go through DestroyStudioScene.
    virtual ~IStudioScene() = default;

public:
    // The command that the next undo reverts, or null.
    virtual IUndoCommand* getCurrentUndo() = 0;
};
}

// The studio scene list: studio scenes in creation order, found by their
// wrapped scene's name ignoring case, and one active studio scene.
// A new studio scene over a new scene of that name; it is not made active.
// OE_F_SCENE_NAME_ALREADY_EXISTS when a studio scene or a scene has the name
// (null always has). Without a "Studio" or "RemoteControlTransmitter"
// instance the studio scene is still listed and handed out, with
// OE_F_UNKNOWN_COMPONENT_INSTANCE: it then notifies or mirrors nothing.
OE_C_API oeResult CreateStudioScene(oeConstStr szName, OE::IStudioScene** ppStudioScene);
// Destroys a listed studio scene with its wrapped scene; in every case no
// studio scene is active afterwards.
OE_C_API void DestroyStudioScene(OE::IStudioScene* pStudioScene);
// Every studio scene with its wrapped scene, the last first.
OE_C_API void DestroyStudioScenes();
// Null name: the active studio scene (null when none) and 0. Else the studio
// scene of that name, or OE_F_FAIL with ppStudioScene untouched.
OE_C_API oeResult GetStudioScene(oeConstStr szName, OE::IStudioScene** ppStudioScene);
// The studio scene that wraps the scene of that scene's name, or null.
OE_C_API OE::IStudioScene* FindStudioScene(OE::IScene* pScene);
OE_C_API OE::IStudioScene* GetActiveStudioScene();
// The listed studio scene of that name becomes active and its wrapped scene
// the active scene; OE_F_FAIL when none is listed. Null: no active studio
// scene, the active scene as it is.
OE_C_API oeResult SetActiveStudioScene(OE::IStudioScene* pStudioScene);
OE_C_API oeUInt GetNumStudioScenes();
// Null for an index not below the count.
OE_C_API oeConstStr GetStudioSceneNameFromIndex(oeUInt index);
// Deletes every studio scene, leaving the wrapped scenes alone; 0. The core's
// shut-down runs it before the scene system ends.
OE_C_API oeResult ShutdownStudioScenes();
