// Interfaces whose slot order plug-ins of other builds rely on keep every
// operation in its place. Both targets use the Itanium C++ ABI, in which a
// pointer to a virtual member function holds 1 + the byte offset of its slot.
#include "VirtualSlot.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEntityComponentImpl.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeNetworkPropertySet.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTimer.h"
#include "oeCore/oeXMLParser.h"

#include <gtest/gtest.h>

#include <cstdint>

using OETest::Slot;

// A plug-in calls a virtual function by the slot number it was compiled with, so after a move an
// old plug-in runs a different function without any error at load. With 8-byte slots
// getServerAddress at slot 2 is held as 1 + 16 = 17, and (17 - 1) / 8 gives 2 again. A third
// operation in IObject, or a virtual destructor, would move the operations of the interfaces built
// on it.
TEST(InterfaceSlots, TheBaseObjectTakesTwoSlotsAndNoDestructor)
{
    EXPECT_EQ(Slot(&OE::IObject::getInterface), 0);
    EXPECT_EQ(Slot(&OE::IObject::release), 1);
    // Its own operations follow right behind.
    EXPECT_EQ(Slot(&OE::INetwork::getServerAddress), 2);
    EXPECT_EQ(Slot(&OE::INetwork::sendTo), 3);
    EXPECT_EQ(Slot(&OE::INetwork::getNumPeers), 4);
    EXPECT_EQ(Slot(&OE::INetwork::getPeer), 5);
    EXPECT_EQ(Slot(&OE::INetwork::broadcast), 6);
    // This interface does not begin with the base object's operations, so its own numbering starts
    // at 0.
    EXPECT_EQ(Slot(&OE::INetworkAddress::equals), 0);
}

// Four pairs, with the setter on the even slot and the getter right behind it: smoothing, the
// third pair, takes 4 and 5. Exchanging the halves of a pair would make old callers set where they
// mean to get.
TEST(InterfaceSlots, NetworkPropertySet)
{
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::setActive), 0);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::getActive), 1);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::setSyncRate), 2);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::getSyncRate), 3);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::setSmoothing), 4);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::getSmoothing), 5);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::setUpdateSync), 6);
    EXPECT_EQ(Slot(&OE::INetworkPropertySet::getUpdateSync), 7);
}

// In the runtime application release stands at 5, not at 1 as in the base object. Releasing one
// through a base object's pointer would therefore call init.
TEST(InterfaceSlots, ApplicationObjects)
{
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::init), 1);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::activate), 2);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::deactivate), 3);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::update), 4);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::release), 5);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::getNumThreads), 8);
    EXPECT_EQ(Slot(&OE::IRuntimeApplication::getThreadID), 9);
    EXPECT_EQ(Slot(&OE::IStudioApplication::activate), 1);
    EXPECT_EQ(Slot(&OE::IStudioApplication::deactivate), 2);
    EXPECT_EQ(Slot(&OE::INetworkApplication::getNetworkMode), 1);
}

// A slot number belongs to one interface, not to a name: getInterface is 7 in a module and 11 in a
// script value type, but 0 in the base object.
TEST(InterfaceSlots, ModulesAndWhatTheyList)
{
    EXPECT_EQ(Slot(&OE::CModule::getInfo), 0);
    EXPECT_EQ(Slot(&OE::CModule::getResultInfoFromIndex), 1);
    EXPECT_EQ(Slot(&OE::CModule::getResultInfo), 2);
    EXPECT_EQ(Slot(&OE::CModule::getScriptValueType), 3);
    EXPECT_EQ(Slot(&OE::CModule::getEventFactory), 4);
    EXPECT_EQ(Slot(&OE::CModule::getComponentFactory), 5);
    EXPECT_EQ(Slot(&OE::CModule::getEntityComponentImplFactory), 6);
    EXPECT_EQ(Slot(&OE::CModule::getInterface), 7);

    EXPECT_EQ(Slot(&OE::IComponentFactory::getInfo), 0);
    EXPECT_EQ(Slot(&OE::IComponentFactory::createInstance), 1);

    // The twelve operations are listed without a gap, 0 to 11, so an exchange of two neighbours is
    // noticed as well as an insertion. Here serialize comes before deserialize, the reverse of
    // ISerializable.
    EXPECT_EQ(Slot(&OE::IScriptValueType::getTypeInfo), 0);
    EXPECT_EQ(Slot(&OE::IScriptValueType::initValue), 1);
    EXPECT_EQ(Slot(&OE::IScriptValueType::freeValue), 2);
    EXPECT_EQ(Slot(&OE::IScriptValueType::isEqual), 3);
    EXPECT_EQ(Slot(&OE::IScriptValueType::fromRawData), 4);
    EXPECT_EQ(Slot(&OE::IScriptValueType::toRawData), 5);
    EXPECT_EQ(Slot(&OE::IScriptValueType::fromString), 6);
    EXPECT_EQ(Slot(&OE::IScriptValueType::toString), 7);
    EXPECT_EQ(Slot(&OE::IScriptValueType::serialize), 8);
    EXPECT_EQ(Slot(&OE::IScriptValueType::deserialize), 9);
    EXPECT_EQ(Slot(&OE::IScriptValueType::copy), 10);
    EXPECT_EQ(Slot(&OE::IScriptValueType::getInterface), 11);

    // The numbering starts again at 0 and does not continue that of IScriptValueType, so these
    // calls need a pointer to this interface. Slot 2 is pushToLua here but freeValue there.
    EXPECT_EQ(Slot(&OE::IScriptValueLua::getTypeName), 0);
    EXPECT_EQ(Slot(&OE::IScriptValueLua::getLuaUserDataId), 1);
    EXPECT_EQ(Slot(&OE::IScriptValueLua::pushToLua), 2);
    EXPECT_EQ(Slot(&OE::IScriptValueLua::readFromLua), 3);
}

// Events begin with the same six operations, so a seventh one added to IScriptable would move
// getEventTypeInfo from 6 to 7 and change the events as well.
TEST(InterfaceSlots, PropertiesAndLogSinks)
{
    EXPECT_EQ(Slot(&OE::IScriptable::getScriptingInfo), 0);
    EXPECT_EQ(Slot(&OE::IScriptable::setProperty), 1);
    EXPECT_EQ(Slot(&OE::IScriptable::getProperty), 2);
    EXPECT_EQ(Slot(&OE::IScriptable::executeCommand), 3);
    EXPECT_EQ(Slot(&OE::IScriptable::loadProperties), 4);
    EXPECT_EQ(Slot(&OE::IScriptable::saveProperties), 5);

    // Sinks are called at slot 0, so no virtual function, not even a destructor, may be declared
    // ahead of logString.
    EXPECT_EQ(Slot(&OE::ILogListener::logString), 0);
}

TEST(InterfaceSlots, EventsAndFiles)
{
    // An event begins with the six property operations.
    EXPECT_EQ(Slot(&OE::IEvent::saveProperties), 5);
    EXPECT_EQ(Slot(&OE::IEvent::getEventTypeInfo), 6);
    EXPECT_EQ(Slot(&OE::IEvent::getData), 7);
    EXPECT_EQ(Slot(&OE::IEvent::getInterface), 8);
    // Here deserialize comes first. After an exchange of the two, an old plug-in would read where
    // it means to write.
    EXPECT_EQ(Slot(&OE::ISerializable::deserialize), 0);
    EXPECT_EQ(Slot(&OE::ISerializable::serialize), 1);
    EXPECT_EQ(Slot(&OE::IEventFactory::getEventTypeInfo), 0);
    EXPECT_EQ(Slot(&OE::IEventFactory::createEvent), 1);
    EXPECT_EQ(Slot(&OE::IEventHandler::handleEvent), 0);

    EXPECT_EQ(Slot(&OE::IFile::setPos), 0);
    // The same name has another slot in IMemoryFile, 2 instead of 3, so a pointer to one kind
    // cannot stand in for the other.
    EXPECT_EQ(Slot(&OE::IFile::close), 3);
    EXPECT_EQ(Slot(&OE::IFile::write), 5);
    EXPECT_EQ(Slot(&OE::ITextStream::writeString), 6);
    EXPECT_EQ(Slot(&OE::IMemoryFile::close), 2);
    // The file manager's own operations follow the base object's two.
    EXPECT_EQ(Slot(&OE::IFileManager::getInterface), 0);
    EXPECT_EQ(Slot(&OE::IFileManager::release), 1);
    EXPECT_EQ(Slot(&OE::IFileManager::openFile), 2);
}

// The listed slots are marks in a longer row: an operation added between start at 1 and stop at 4
// moves stop and the numbers behind it.
TEST(InterfaceSlots, TimersAndTheirListeners)
{
    EXPECT_EQ(Slot(&OE::CTimer::getName), 0);
    EXPECT_EQ(Slot(&OE::CTimer::start), 1);
    EXPECT_EQ(Slot(&OE::CTimer::stop), 4);
    EXPECT_EQ(Slot(&OE::CTimer::getTimeSeconds), 6);
    EXPECT_EQ(Slot(&OE::CTimer::setTimeSeconds), 8);
    EXPECT_EQ(Slot(&OE::CTimer::getState), 11);
    EXPECT_EQ(Slot(&OE::CTimer::getParent), 14);
    EXPECT_EQ(Slot(&OE::CTimer::addChild), 15);
    EXPECT_EQ(Slot(&OE::CTimer::removeListener), 18);
    EXPECT_EQ(Slot(&OE::CTimer::update), 19);
    // The destructor's two slots come last, after release.
    EXPECT_EQ(Slot(&OE::CTimer::release), 20);
    EXPECT_EQ(Slot(&OE::ITimerListener::getInterval), 0);
    EXPECT_EQ(Slot(&OE::ITimerListener::onTimer), 1);
}

TEST(InterfaceSlots, EntityComponentImplementationsAndTheirFactories)
{
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::getInterface), 0);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::release), 1);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::getEntityComponentInfo), 2);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::preLoadEntityComponent), 3);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::postLoadEntityComponent), 4);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::warmUpEntityComponent), 5);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::cache), 6);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::updateEntityComponent), 7);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::handleEntityComponentNetworkMessage), 8);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::shutdownEntityComponent), 9);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::preDestroyEntityComponent), 10);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::isToBeDestroyed), 11);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::activateScene), 12);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::deactivateScene), 13);
    // The destructor takes two slots in this ABI.
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::loadProperty_NoSet), 16);
    EXPECT_EQ(Slot(&OE::IEntityComponentImpl::saveProperty_NoGet), 17);

    EXPECT_EQ(Slot(&OE::IEntityComponentImplFactory::getInfo), 0);
    EXPECT_EQ(Slot(&OE::IEntityComponentImplFactory::createImpl), 1);
    EXPECT_EQ(Slot(&OE::IEntityComponentImplFactory::freeAll), 2);
    EXPECT_EQ(Slot(&OE::IEntityComponentImplFactory::getMemoryUsed), 3);
}

// The provider and the manager both have loadResource, at 2 and at 13. The manager's file and
// provider operations come first, so one added among them moves its loading operations too.
TEST(InterfaceSlots, ResourcesAndTheXMLParser)
{
    EXPECT_EQ(Slot(&OE::IResourceProvider::loadResource), 2);
    EXPECT_EQ(Slot(&OE::IResourceProvider::unloadResource), 3);
    EXPECT_EQ(Slot(&OE::IResourceManager::openFile), 2);
    EXPECT_EQ(Slot(&OE::IResourceManager::openMemoryFile), 5);
    EXPECT_EQ(Slot(&OE::IResourceManager::findFile), 6);
    EXPECT_EQ(Slot(&OE::IResourceManager::endFindFile), 8);
    EXPECT_EQ(Slot(&OE::IResourceManager::addProvider), 9);
    EXPECT_EQ(Slot(&OE::IResourceManager::removeMediaTypeExtension), 12);
    EXPECT_EQ(Slot(&OE::IResourceManager::loadResource), 13);
    EXPECT_EQ(Slot(&OE::IResourceManager::unloadResource), 14);
    EXPECT_EQ(Slot(&OE::IResourceManager::openArchive), 15);
    EXPECT_EQ(Slot(&OE::IResourceManager::getArchive), 19);

    // A parser calls its handler through these four slots, and they start at 0 with nothing ahead
    // of them. The parser's own setHandler comes only at 2.
    EXPECT_EQ(Slot(&OE::IXMLHandler::startElement), 0);
    EXPECT_EQ(Slot(&OE::IXMLHandler::endElement), 1);
    EXPECT_EQ(Slot(&OE::IXMLHandler::characters), 2);
    EXPECT_EQ(Slot(&OE::IXMLHandler::whitespace), 3);
    EXPECT_EQ(Slot(&OE::IXMLParser::setHandler), 2);
    EXPECT_EQ(Slot(&OE::IXMLParser::parse), 3);
    EXPECT_EQ(Slot(&OE::IXMLParser::parseFile), 4);
}

// The environment's destructor stands between its bundle getters and
// getPackagePath, and takes two slots.
TEST(InterfaceSlots, TheEnvironment)
{
    EXPECT_EQ(Slot(&OE::IEnvironment::reset), 0);
    EXPECT_EQ(Slot(&OE::IEnvironment::getBreakOnAllocID), 7);
    EXPECT_EQ(Slot(&OE::IEnvironment::setExtraDLLPath), 12);
    EXPECT_EQ(Slot(&OE::IEnvironment::getExtraDLLPath), 13);
    EXPECT_EQ(Slot(&OE::IEnvironment::addPackage), 19);
    EXPECT_EQ(Slot(&OE::IEnvironment::setDebugConfigFile), 29);
    EXPECT_EQ(Slot(&OE::IEnvironment::addProfile), 33);
    EXPECT_EQ(Slot(&OE::IEnvironment::getWatch), 38);
    EXPECT_EQ(Slot(&OE::IEnvironment::addBundle), 39);
    EXPECT_EQ(Slot(&OE::IEnvironment::getBundleMemory), 43);
    // After getBundleMemory at 43 the destructor takes 44 and 45, which puts this getter at 46,
    // far from addPackage at 19. Moving its declaration up to the other package operations would
    // shift the slots from there on.
    EXPECT_EQ(Slot(&OE::IEnvironment::getPackagePath), 46);
}

// 102 slots of the scene in its order, the two forms of an operation in
// theirs; the scene's own operations after them.
TEST(InterfaceSlots, TheScene)
{
    using OE::IScene;
    EXPECT_EQ(Slot(&IScene::getState), 0);
    EXPECT_EQ(Slot(&IScene::clear), 2);
    EXPECT_EQ(Slot(&IScene::getNetworkMode), 14);
    // The name load has two forms, so the signature given to Slot picks the one that is meant. The
    // extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas between the template arguments.
    EXPECT_EQ((Slot<IScene, oeResult(OE::ISceneState*, oeUInt, oeConstStr)>(&IScene::load)), 15);
    EXPECT_EQ((Slot<IScene, oeResult(oeConstStr, oeUInt, oeConstStr)>(&IScene::load)), 16);
    // The const behind the parameter list is part of the signature and selects the const form at
    // 22; the form without it follows at 23.
    EXPECT_EQ((Slot<IScene, const OE::IReferenceScene*(oeConstStr) const>(&IScene::getReferenceScene)), 22);
    EXPECT_EQ((Slot<IScene, OE::IReferenceScene*(oeConstStr)>(&IScene::getReferenceScene)), 23);
    EXPECT_EQ((Slot<IScene, const OE::ISceneLayer*() const>(&IScene::getActiveLayer)), 34);
    EXPECT_EQ(Slot(&IScene::destroyLayer), 38);
    EXPECT_EQ((Slot<IScene, oeResult(const OE::IEntityState*, bool, OE::IEntity**)>(&IScene::createEntity)), 39);
    // The address of an overloaded function is chosen by its exact type, without conversions, so a
    // parameter written as int instead of int16_t would match no form and fail to compile.
    typedef oeResult QUEUED_CREATE(oeConstStr, oeConstStr, int16_t, uint8_t, bool, uintptr_t, bool, OE::IEntity**);
    EXPECT_EQ((Slot<IScene, QUEUED_CREATE>(&IScene::createEntity)), 40);
    EXPECT_EQ((Slot<IScene, oeResult(oeConstStr, oeConstStr, oeConstStr, oeConstStr)>(&IScene::setEntityProperty)), 51);
    EXPECT_EQ((Slot<IScene, oeResult(OE::IEntity*, bool)>(&IScene::destroyEntity)), 58);
    EXPECT_EQ(Slot(&IScene::addUpdater), 63);
    EXPECT_EQ(Slot(&IScene::update), 71);
    EXPECT_EQ(Slot(&IScene::getInterface), 82);
    EXPECT_EQ(Slot(&IScene::raiseEvent), 94);
    EXPECT_EQ(Slot(&IScene::threadSynchCreateEntities), 97);
    // 102 slots counted from 0 end at 101, so an operation added or dropped anywhere ahead shows
    // up here.
    EXPECT_EQ(Slot(&IScene::deactivateScene), 101);

    EXPECT_EQ(Slot(&OE::ISceneUpdater::getName), 0);
    EXPECT_EQ(Slot(&OE::ISceneUpdater::update), 10);
    EXPECT_EQ(Slot(&OE::ISceneUpdater::setEditModeConfig), 12);
    EXPECT_EQ(Slot(&OE::ISceneLayer::getScene), 0);
    // A layer has getEntitiesConst at 5 and a reference scene has it at 7, so the two need their
    // own checks.
    EXPECT_EQ(Slot(&OE::ISceneLayer::getEntitiesConst), 5);
    EXPECT_EQ(Slot(&OE::IReferenceScene::getEntitiesConst), 7);
}
