// The entity state payload: an entity state as the bytes the EntitySync event
// carries, with network string identifiers in place of the texts that have one.
#include "EntityFixture.h"

#include "../AssertCapture.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/entities/SyncEntityStateUtils.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/foundation/NetworkStringIDs.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeScriptable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> BYTES;

// Little-endian bytes, built field by field.
class CBytes
{
public:
    // Returns the builder itself, so a payload can be written as one chain in the order of its
    // bytes.
    CBytes& u8(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    // The low byte goes first: 0xFFFB becomes FB FF. The chained call keeps this order, because
    // the second push needs the result of the first.
    CBytes& u16(uint16_t value) { return u8(static_cast<uint8_t>(value)).u8(static_cast<uint8_t>(value >> 8)); }
    CBytes& u32(oeUInt value) { return u16(static_cast<uint16_t>(value)).u16(static_cast<uint16_t>(value >> 16)); }
    // The float's bit pattern is copied with memcpy, which avoids reading it through a pointer of
    // another type. 2.5f has the bits 0x40200000 and is appended as 00 00 20 40.
    CBytes& f32(float value)
    {
        oeUInt bits;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    // A text is its length as four bytes and then its characters, without a terminator: "red"
    // takes seven bytes, and an empty text takes four zero bytes.
    CBytes& text(const std::string& text)
    {
        u32(static_cast<oeUInt>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // This refers into the builder, so with a temporary builder the bytes must be compared or
    // copied within the same statement.
    const BYTES& bytes() const { return m_Bytes; }

private:
    BYTES m_Bytes;
};

BYTES Written(OE::CSerializeBuffer& buffer)
{
    // Only the bytes up to the end position count as written, whatever room the buffer has beyond
    // them.
    return BYTES(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}

// A component state of another implementation: it forwards to a real one,
// but cannot give the value at failIndex.
class CForeignComponentState final : public OE::IEntityComponentState
{
public:
    // A failIndex of -1 never fails: the 16-bit index widens to 0 through 65535 in the comparison
    // and cannot equal it.
    CForeignComponentState(OE::IEntityComponentState& real, oeInt failIndex) : m_Real(real), m_FailIndex(failIndex) {}
    oeConstStr getName() const override { return m_Real.getName(); }
    oeResult setName(oeConstStr sz) override { return m_Real.setName(sz); }
    oeConstStr getType() const override { return m_Real.getType(); }
    oeResult setType(oeConstStr sz) override { return m_Real.setType(sz); }
    int8_t getPriority() const override { return m_Real.getPriority(); }
    void setPriority(int8_t p) override { m_Real.setPriority(p); }
    void setFlags(uint8_t f) override { m_Real.setFlags(f); }
    uint8_t getFlags() const override { return m_Real.getFlags(); }
    oeResult init(oeConstStr n, oeConstStr t, int8_t p, uint8_t f) override { return m_Real.init(n, t, p, f); }
    void getInfo(oeConstStr* n, oeConstStr* t, int8_t* p, uint8_t* f) const override { m_Real.getInfo(n, t, p, f); }
    oeUInt getNumProperties() const override { return m_Real.getNumProperties(); }
    oeConstStr getProperty(oeConstStr n, OE::PROPERTY_VALUE* v) const override { return m_Real.getProperty(n, v); }
    oeConstStr getPropertyFromIndex(uint16_t i, oeConstStr* n, OE::PROPERTY_VALUE* v) const override
    {
        // A null text is how a failed read shows. The name and value pointers are then left
        // untouched, so the caller must not read them.
        return i == m_FailIndex ? nullptr : m_Real.getPropertyFromIndex(i, n, v);
    }
    oeResult setProperty(oeConstStr n, oeConstStr t, const OE::PROPERTY_VALUE* v) override
    {
        return m_Real.setProperty(n, t, v);
    }
    oeResult resetProperty(oeConstStr n) override { return m_Real.resetProperty(n); }
    oeResult resetPropertyFromIndex(uint16_t i) override { return m_Real.resetPropertyFromIndex(i); }
    void resetProperties() override { m_Real.resetProperties(); }
    void clear() override { m_Real.clear(); }
    // No clone and no owner are offered, so a writer that relied on either would fail with this
    // state.
    OE::IEntityComponentState* clone() const override { return nullptr; }
    const OE::IEntityState* getEntityState() const override { return nullptr; }
    OE::IEntityState* getEntityState() override { return nullptr; }
    // The object lives on the test's stack and only borrows the real state, so releasing it must
    // free nothing.
    void release() override {}

private:
    OE::IEntityComponentState& m_Real;
    oeInt m_FailIndex;
};

// An entity state of another implementation, with one component state: it
// is not the core's (no OE_IID_ENTITY_STATE), so its values come as copies.
class CForeignState final : public OE::IEntityState
{
public:
    CForeignState(OE::IEntityState& real, OE::IEntityComponentState& component) : m_Real(real), m_Component(component)
    {
    }
    oeConstStr getName() const override { return m_Real.getName(); }
    oeResult setName(oeConstStr sz) override { return m_Real.setName(sz); }
    oeConstStr getTemplate() const override { return m_Real.getTemplate(); }
    oeResult setTemplate(oeConstStr sz) override { return m_Real.setTemplate(sz); }
    void setPriority(int16_t p) override { m_Real.setPriority(p); }
    int16_t getPriority() const override { return m_Real.getPriority(); }
    void setFlags(uint8_t f) override { m_Real.setFlags(f); }
    uint8_t getFlags() const override { return m_Real.getFlags(); }
    void setNetworkID(oeUInt id) override { m_Real.setNetworkID(id); }
    oeUInt getNetworkID() const override { return m_Real.getNetworkID(); }
    oeResult setLayer(oeConstStr sz) override { return m_Real.setLayer(sz); }
    oeConstStr getLayer() const override { return m_Real.getLayer(); }
    oeResult init(oeConstStr n, oeConstStr t, int16_t p, uint8_t f) override { return m_Real.init(n, t, p, f); }
    void getInfo(oeConstStr* n, oeConstStr* t, int16_t* p, uint8_t* f) const override { m_Real.getInfo(n, t, p, f); }
    // One component is reported whatever the real state holds, so the two payloads can be equal
    // only if the real state has exactly one as well.
    oeUInt getNumEntityComponentStates() const override { return 1; }
    const OE::IEntityComponentState* getEntityComponentState(oeConstStr) const override { return &m_Component; }
    OE::IEntityComponentState* getEntityComponentState(oeConstStr) override { return &m_Component; }
    const OE::IEntityComponentState* getEntityComponentStateFromIndex(uint16_t i) const override
    {
        // Only index 0 exists, which agrees with the count of 1 above.
        return i == 0 ? &m_Component : nullptr;
    }
    OE::IEntityComponentState* getEntityComponentStateFromIndex(uint16_t i) override
    {
        return i == 0 ? &m_Component : nullptr;
    }
    oeResult createEntityComponentState(oeConstStr, oeConstStr, OE::IEntityComponentState**) override
    {
        return OE_F_NOT_IMPLEMENTED;
    }
    oeResult destroyEntityComponentState(oeConstStr) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult destroyEntityComponentStateFromIndex(uint16_t) override { return OE_F_NOT_IMPLEMENTED; }
    OE::IEntityState* clone(OE::IEntityState*) const override { return nullptr; }
    void destroyEntityComponentStates() override {}
    oeResult addTag(oeConstStr sz) override { return m_Real.addTag(sz); }
    oeResult removeTag(oeConstStr sz) override { return m_Real.removeTag(sz); }
    bool hasTag(oeConstStr sz) const override { return m_Real.hasTag(sz); }
    const OE::ENTITY_TAG* getTagList() const override { return m_Real.getTagList(); }
    void clear() override { m_Real.clear(); }
    oeConstStr getReferenceScene() const override { return m_Real.getReferenceScene(); }
    void setReferenceScene(oeConstStr sz) override { m_Real.setReferenceScene(sz); }
    const OE::ISceneState* getSceneState() const override { return nullptr; }
    OE::ISceneState* getSceneState() override { return nullptr; }
    // Every interface request is refused and the out pointer is cleared, so the writer cannot
    // reach the core's own class and has to use the virtual methods.
    oeResult getInterface(oeUInt, void** pp) override
    {
        *pp = nullptr;
        return OE_F_NO_INTERFACE;
    }
    void release() override {}

private:
    OE::IEntityState& m_Real;
    OE::IEntityComponentState& m_Component;
};

// Gives each test a framework, a known network string table and a state "Ship" of the template
// "Fighter" with no components. Teardown undoes this in reverse: the state, then the strings, then
// the framework.
class SyncEntityState : public OETest::EntityFramework
{
protected:
    void SetUp() override
    {
        OETest::EntityFramework::SetUp();
        InitNetworkStrings();
        // The server's table as a client receives it: Fighter is 3 and Mesh 8.
        const uint8_t table[] = {0,   201, 0,   0,   2,   0,   0,   3,   0,   0,   0,   7,   0,   'F', 'i', 'g', 'h',
                                 't', 'e', 'r', 0,   8,   0,   0,   0,   4,   0,   'M', 'e', 's', 'h', 0};
        // The identifiers 3 and 8 appear in the expected bytes of the tests, so a rejected table
        // ends the setup here.
        ASSERT_EQ(OE::RecvSyncNetworkStringIDs(table, sizeof table), 0);
        m_pState = OE::CEntityState::createInstance();
        ASSERT_EQ(m_pState->init("Ship", "Fighter", 0, 0), 0);
    }
    void TearDown() override
    {
        m_pState->release();
        ClearNetworkStrings();
        OETest::EntityFramework::TearDown();
    }

    // A typed value of a "Mesh" property, stored with its text.
    void store(OE::IEntityComponentState* pComponent, oeConstStr szName, oeConstStr szType, oeConstStr szText)
    {
        OE::PROPERTY_VALUE value = {};
        // The index is the property's place in the "Mesh" type's scripting table. It is what the
        // payload carries in place of the property's name.
        value.index = static_cast<uint16_t>(OE::FindPropertyIndex(szName, &OETest::MESH_SCRIPTING));
        // On failure this assert leaves only the helper and not the calling test, which goes on
        // without the value.
        ASSERT_EQ(OE::SetScriptValueFromString(&value.value, szType, szText), 0) << szName;
        // An expectation and not an assert, so that the value below is still freed when storing
        // fails.
        EXPECT_EQ(pComponent->setProperty(szName, szText, &value), 0) << szName;
        // The parsed value may own a text, so it is freed here. The state must have kept its own
        // copy, as "red" is still written later.
        OE::ResetPropertyValue(&value);
    }

    OE::IEntityState* m_pState = nullptr;
};

TEST_F(SyncEntityState, ATemplateWithAnIdentifierTravelsAsIt)
{
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(OE::WriteEntityState(&buffer, m_pState), 0);
    // In order: the name's length and characters, the network ID with 0xFFFFFFFF for none, the
    // template's identifier 3, a two-byte priority, one byte of flags and a two-byte component
    // count. That is 8 + 4 + 4 + 2 + 1 + 2 = 21 bytes.
    const BYTES expected = {4, 0, 0, 0, 'S', 'h', 'i', 'p', 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Written(buffer), expected) << "21 bytes";

    // Without one it travels as its name.
    DestroyNetworkStringID("fighter");
    // A network ID of its own makes the first four-byte field 42, which tells it apart from the
    // 0xFFFFFFFF that marks a missing template identifier.
    m_pState->setNetworkID(42);
    OE::CSerializeBuffer named;
    EXPECT_EQ(OE::WriteEntityState(&named, m_pState), 0);
    // The identifier's place is kept and filled with 0xFFFFFFFF, and the template's name follows
    // it as a text. A reader must look at the identifier first to know whether a text comes next.
    EXPECT_EQ(Written(named), CBytes().text("Ship").u32(42).u32(0xFFFFFFFF).text("Fighter").u16(0).u8(0).u16(0).bytes());

    // No name and no template: lengths of 0.
    ASSERT_EQ(m_pState->setName(nullptr), 0);
    ASSERT_EQ(m_pState->setTemplate(nullptr), 0);
    OE::CSerializeBuffer empty;
    EXPECT_EQ(OE::WriteEntityState(&empty, m_pState), 0);
    // A missing template still takes both fields: the 0xFFFFFFFF marker and then a text of length
    // 0.
    EXPECT_EQ(Written(empty), CBytes().u32(0).u32(42).u32(0xFFFFFFFF).u32(0).u16(0).u8(0).u16(0).bytes());
}

TEST_F(SyncEntityState, ComponentsTravelWithTheirValuesInTheStatesOrders)
{
    // Negative priorities travel in two's complement: -5 is FFFB in the state's 16 bits, and the
    // component's -2 below is FE in its 8 bits.
    m_pState->setPriority(-5);
    m_pState->setFlags(0x10);
    OE::IEntityComponentState* pEngine = nullptr;
    ASSERT_EQ(m_pState->createEntityComponentState("engine", "Mesh", &pEngine), 0);
    pEngine->setPriority(-2);
    pEngine->setFlags(0x04);
    // The values are stored in another order than they are written in: scale, mass, colour, target
    // and note go out as colour, mass, note, scale and target.
    store(pEngine, "scale", "INT", "3");
    store(pEngine, "mass", "FLOAT", "2.5");
    store(pEngine, "colour", "STRING", "red");
    // Its type writes nothing: the index goes alone.
    store(pEngine, "target", "ENTITY", "Hero");
    // A text without a typed value.
    ASSERT_EQ(pEngine->setProperty("note", "loud", nullptr), 0);
    ASSERT_EQ(m_pState->createEntityComponentState("lamp", "Light", nullptr), 0);
    // Created last but written first, since the component states go out by name: "empty",
    // "engine", "lamp".
    ASSERT_EQ(m_pState->createEntityComponentState("empty", nullptr, nullptr), 0);

    // The capture has to be in place before the write, because the write itself raises the asserts
    // that are counted below.
    OETest::CAssertCapture asserts;
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(OE::WriteEntityState(&buffer, m_pState), 0);
    // Component and property names are not in the payload. Each component gives its type,
    // priority, flags and value count, and each value gives its index and then bare data without a
    // type tag. So "red" is 0, a length of 3 and three characters, and a reader needs the type's
    // property table to know what follows an index.
    const BYTES expected = CBytes()
                               .text("Ship")
                               .u32(0xFFFFFFFF)
                               .u32(3)
                               .u16(0xFFFB)
                               .u8(0x10)
                               .u16(3)
                               // "empty": no type, the type's default priority
                               .u32(0xFFFFFFFF)
                               .u32(0)
                               .u8(0x80)
                               .u8(0)
                               .u16(0)
                               // "engine": its values in name order
                               .u32(8)
                               .u8(0xFE)
                               .u8(0x04)
                               .u16(5)
                               .u16(0)
                               .text("red")
                               .u16(2)
                               .f32(2.5f)
                               .u16(0xFFFF)
                               .u16(4)
                               .u32(3)
                               .u16(5)
                               // "lamp": a type without an identifier
                               .u32(0xFFFFFFFF)
                               .text("Light")
                               .u8(0x80)
                               .u8(0)
                               .u16(0)
                               .bytes();
    EXPECT_EQ(Written(buffer), expected);
    // Both asserts come from "note", the only property without a typed value: it has neither an
    // index nor a type. The write still succeeds and sends 0xFFFF alone for it.
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[0].expression, "prop_val.index != NULL_PROPERTY_INDEX");
    EXPECT_EQ(asserts.reports()[1].expression, "prop_val.value.pType");
}

TEST_F(SyncEntityState, AFullFixedBufferShowsInItsState)
{
    // Ten bytes cannot hold the 21 that this state needs.
    uint8_t storage[10] = {};
    OE::CSerializeBuffer fixed;
    fixed.attach(storage, sizeof storage);
    // The end position goes back to 0, so that writing starts at the beginning of the attached
    // storage.
    fixed.setEndPos(0);
    // The result is 0 even though the payload did not fit. The overflow is kept in the buffer's
    // state, so a caller with a fixed buffer has to check that as well.
    EXPECT_EQ(OE::WriteEntityState(&fixed, m_pState), 0);
    EXPECT_EQ(fixed.state(), static_cast<oeUInt>(OE_F_SERIALIZE_WRITE_TOO_LARGE));

    OETest::CAssertCapture asserts;
    EXPECT_EQ(OE::WriteEntityState(nullptr, m_pState), OE_F_INVALID_ARG);
    EXPECT_EQ(OE::WriteEntityState(&fixed, nullptr), OE_F_INVALID_ARG);
    // One assert for each null argument, in addition to the error result.
    EXPECT_EQ(asserts.count(), 2u);
}

// The EntitySync event's data is the payload of the state it carries.
TEST_F(SyncEntityState, TheEntitySyncEventWritesItsState)
{
    // Nothing has asked this event for its state or filled it in, and serializing it then fails.
    OE::CEvent_EntitySync empty;
    OE::CSerializeBuffer none;
    EXPECT_EQ(empty.serialize(&none), OE_F_FAIL);

    OE::CEvent_EntitySync sync;
    OE::IEntityState* const pCarried = sync.getEntityState();
    ASSERT_NE(pCarried, nullptr);
    // The same values as the fixture's own state, so the two payloads can be compared byte for
    // byte.
    ASSERT_EQ(pCarried->init("Ship", "Fighter", 0, 0), 0);
    OE::CSerializeBuffer fromEvent;
    EXPECT_EQ(sync.serialize(&fromEvent), 0);
    OE::CSerializeBuffer direct;
    ASSERT_EQ(OE::WriteEntityState(&direct, m_pState), 0);
    // Equality also shows that the event puts no header of its own around the payload.
    EXPECT_EQ(Written(fromEvent), Written(direct));
}
}

namespace
{
// Another implementation's states give their values as copies, each freed
// (the sanitizer sees a leaked text); a value it cannot give fails the write.
TEST_F(SyncEntityState, StatesOfAnotherImplementationAreReadThroughTheirFaces)
{
    OE::IEntityComponentState* pEngine = nullptr;
    ASSERT_EQ(m_pState->createEntityComponentState("engine", "Mesh", &pEngine), 0);
    store(pEngine, "colour", "STRING", "red");
    store(pEngine, "mass", "FLOAT", "2.5");
    OE::CSerializeBuffer own;
    ASSERT_EQ(OE::WriteEntityState(&own, m_pState), 0);

    // With -1 no value fails, so this run checks only that the copied values give the same bytes
    // as the core's own path.
    CForeignComponentState component(*pEngine, -1);
    CForeignState foreign(*m_pState, component);
    OE::CSerializeBuffer copied;
    EXPECT_EQ(OE::WriteEntityState(&copied, &foreign), 0);
    EXPECT_EQ(Written(copied), Written(own));

    // Index 1 is the mass, because the values are kept by name and colour comes first.
    CForeignComponentState failing(*pEngine, 1);
    CForeignState broken(*m_pState, failing);
    OE::CSerializeBuffer cut;
    EXPECT_EQ(OE::WriteEntityState(&cut, &broken), OE_F_FAIL);
    const BYTES whole = Written(own);
    const BYTES written = Written(cut);
    // The missing six bytes are the mass's two-byte index and its four-byte float, so the index is
    // not written before the value is known. The size must be checked first, or the comparison
    // below could run past the end of the whole payload.
    ASSERT_EQ(written.size(), whole.size() - 6) << "all but the mass";
    // The value count stands before the values and still says two, so a buffer from a failed write
    // does not hold a complete payload.
    EXPECT_TRUE(std::equal(written.begin(), written.end(), whole.begin())) << "what came before the value stays";
}
}
