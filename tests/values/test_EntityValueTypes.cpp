/*
 * Tests the entity and entity component value types, whose values point at fixed-size records
 * taken from a pool inside the type object. Text, raw data and copies each fill a record of the
 * value's own, and freeValue gives it back. A component record also holds a pointer to its
 * component name, which has to point into the same record; a plain byte copy would leave it aimed
 * at the source. Most of the component tests check that pointer as well as the text.
 */
#include "ValueTypesFixture.h"

#include "../AssertCapture.h"

#include "oeCore/Utils/CSerializeBuffer.h"

#include <cstring>

using OETest::ValueTypes;

namespace
{
// Each test gets fresh types, so the record counts are its own.
class EntityValueTypes : public ValueTypes
{
protected:
    // Values refer to these objects through pType and to records in their pools. The base class's
    // TearDown frees the values before these members are destroyed.
    OE::CEntityScriptValueType m_Entity;
    OE::CEntityComponentScriptValueType m_EntityComponent;
};

// Compares addresses, not text: equal names in two different records do not pass. The value must
// have a record, since the pointer is followed unchecked.
bool PointsIntoItsRecord(const OE::SCRIPT_VALUE& v)
{
    return v.data.pEntityComponent->name.componentName == v.data.pEntityComponent->componentName;
}
}

TEST_F(EntityValueTypes, EntityNames)
{
    EXPECT_EQ(text(m_Entity, parse(m_Entity, "Ship")), "Ship");
    // A record has 256 bytes including the terminator, so 300 characters are cut to 255 without an
    // error.
    EXPECT_EQ(text(m_Entity, parse(m_Entity, std::string(300, 'n').c_str())), std::string(255, 'n'));
    EXPECT_TRUE(m_Entity.isEqual(&parse(m_Entity, "Ship").data, &parse(m_Entity, "SHIP").data));
    EXPECT_FALSE(m_Entity.isEqual(&parse(m_Entity, "Ship").data, &parse(m_Entity, "Ship2").data));

    // A null name fails and leaves the value as it was.
    OE::SCRIPT_VALUE& v = value();
    EXPECT_EQ(m_Entity.fromString(&v, nullptr), OE_F_INVALID_ENTITY_NAME);
    EXPECT_EQ(v.pType, nullptr);
    EXPECT_EQ(v.data.pEntity, nullptr);
    // Given the type anyway, as a caller that sets the type first would:
    // no record, no text, no read through null.
    v.pType = &m_Entity;
    oeConstStr szText = nullptr;
    EXPECT_EQ(m_Entity.toString(&szText, &v), OE_F_INVALID_ARG);
    EXPECT_STREQ(szText, "");
    EXPECT_EQ(m_Entity.copy(&v.data, &value()), OE_F_INVALID_ARG);
}

TEST_F(EntityValueTypes, EntityRawDataAndCopy)
{
    OE::SCRIPT_VALUE& ship = parse(m_Entity, "Ship");
    OE::RAW_DATA raw{};
    m_Entity.toRawData(&raw, &ship.data);
    // The raw data is the record itself, not a copy, so it is valid only as long as the value
    // keeps that record. The size is the full 256 bytes, however short the name.
    EXPECT_EQ(raw.pData, ship.data.pEntity);
    EXPECT_EQ(raw.size, 256u);

    OE::SCRIPT_VALUE& copy = value();
    ASSERT_EQ(m_Entity.copy(&ship.data, &copy), 0);
    EXPECT_NE(copy.data.pEntity, ship.data.pEntity);
    EXPECT_EQ(text(m_Entity, copy), "Ship");

    // 256 bytes without a terminator still give a terminated name.
    char unterminated[256];
    std::memset(unterminated, 'u', sizeof(unterminated));
    OE::SCRIPT_VALUE& raw256 = value();
    ASSERT_EQ(m_Entity.fromRawData(&raw256, unterminated, 256), 0);
    EXPECT_EQ(text(m_Entity, raw256), std::string(255, 'u'));

    OETest::CAssertCapture asserts;
    OE::SCRIPT_VALUE& refused = value();
    // Five bytes cover "Ship" and its terminator, but only the exact record size is accepted. The
    // refusal both asserts and returns an error, and the value stays untyped.
    EXPECT_EQ(m_Entity.fromRawData(&refused, "Ship", 5), OE_F_INVALID_ARG);
    EXPECT_EQ(refused.pType, nullptr);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "RawData.size == sizeof(ENTITY_NAME)");
}

TEST_F(EntityValueTypes, RecordsComeFromTheTypesPool)
{
    OE::SCRIPT_VALUE& a = value();
    ASSERT_EQ(m_Entity.initValue(&a), 0);
    EXPECT_EQ(text(m_Entity, a), "");
    OE::SCRIPT_VALUE& b = parse(m_EntityComponent, "Ship.Engine");
    // One record each, although two values are live: the two types count separately.
    EXPECT_EQ(m_Entity.getUsedRecordCount(), 1u);
    EXPECT_EQ(m_EntityComponent.getUsedRecordCount(), 1u);
    m_Entity.freeValue(&a);
    m_EntityComponent.freeValue(&b);
    EXPECT_EQ(a.data.pEntity, nullptr);
    EXPECT_EQ(b.data.pEntityComponent, nullptr);
    EXPECT_EQ(m_Entity.getUsedRecordCount(), 0u);
    EXPECT_EQ(m_EntityComponent.getUsedRecordCount(), 0u);

    // A record comes back in its last state; a new value is empty all the same.
    OE::SCRIPT_VALUE& c = value();
    ASSERT_EQ(m_EntityComponent.initValue(&c), 0);
    EXPECT_EQ(text(m_EntityComponent, c), "");
    EXPECT_TRUE(PointsIntoItsRecord(c));
}

TEST_F(EntityValueTypes, EntityComponentTextInTextOut)
{
    const std::string entity255(255, 'e');
    const std::string component63(63, 'c');
    struct TEXT_CASE
    {
        std::string in;
        std::string entity;
        std::string component;
        std::string out;
    };
    // The first dot splits the text, so "A.B.C" gives "A" and "B.C". On output the dot is written
    // even when the component is empty, but an empty entity name makes the whole text empty,
    // although the component is still stored. Names are cut separately, to 255 and 63 characters.
    const TEXT_CASE cases[] = {
        {"Ship.Engine", "Ship", "Engine", "Ship.Engine"},
        {"Ship", "Ship", "", "Ship."},
        {"Ship.", "Ship", "", "Ship."},
        {".Engine", "", "Engine", ""},
        {"", "", "", ""},
        {"A.B.C", "A", "B.C", "A.B.C"},
        {std::string(300, 'e') + ".x", entity255, "x", entity255 + ".x"},
        {"e." + std::string(100, 'c'), "e", component63, "e." + component63},
        // The whole text keeps 318 characters: the longest name loses its last one.
        {entity255 + "." + component63, entity255, component63, entity255 + "." + std::string(62, 'c')},
    };
    for (const TEXT_CASE& c : cases)
    {
        // Some inputs run to hundreds of characters; 40 are enough to identify the case.
        SCOPED_TRACE(c.in.substr(0, 40));
        OE::SCRIPT_VALUE& v = parse(m_EntityComponent, c.in.c_str());
        EXPECT_EQ(v.pType, &m_EntityComponent);
        EXPECT_EQ(std::string(v.data.pEntityComponent->name.entityName), c.entity);
        EXPECT_EQ(std::string(v.data.pEntityComponent->componentName), c.component);
        EXPECT_TRUE(PointsIntoItsRecord(v));
        EXPECT_EQ(text(m_EntityComponent, v), c.out);
    }

    OE::SCRIPT_VALUE& v = value();
    // Null is an error, unlike the empty text above, which gives a valid value with two empty
    // names.
    EXPECT_EQ(m_EntityComponent.fromString(&v, nullptr), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(v.pType, nullptr);
}

TEST_F(EntityValueTypes, EntityComponentEqualityComparesNames)
{
    struct EQUAL_CASE
    {
        const char* a;
        const char* b;
        bool bEqual;
    };
    // "Ship" and "Ship." are equal because both parse to the entity "Ship" with an empty
    // component. Each side has its own record, so equality cannot rest on addresses.
    const EQUAL_CASE cases[] = {
        {"ship.engine", "SHIP.ENGINE", true},
        {"Ship", "Ship.", true},
        {"Ship.Engine", "Ship.Wheel", false},
        {"Ship.Engine", "Boat.Engine", false},
    };
    for (const EQUAL_CASE& c : cases)
        EXPECT_EQ(m_EntityComponent.isEqual(&parse(m_EntityComponent, c.a).data, &parse(m_EntityComponent, c.b).data),
                  c.bEqual)
            << c.a << " " << c.b;
}

TEST_F(EntityValueTypes, EntityComponentRawDataCopiesTheNamesIntoTheRecord)
{
    char szComponent[] = "Engine";
    OE::ENTITY_COMPONENT_NAME name{};
    std::strcpy(name.entityName, "Ship");
    name.componentName = szComponent;

    OE::SCRIPT_VALUE& v = value();
    ASSERT_EQ(m_EntityComponent.fromRawData(&v, &name, sizeof(name)), 0);
    // Changes the caller's buffer after the call. Had the record kept the caller's pointer, the
    // text below would be "Ship.Xngine".
    szComponent[0] = 'X';
    EXPECT_TRUE(PointsIntoItsRecord(v));
    EXPECT_EQ(text(m_EntityComponent, v), "Ship.Engine");

    OE::RAW_DATA raw{};
    m_EntityComponent.toRawData(&raw, &v.data);
    // Only the name part of the record is exposed, and its componentName still points into v's
    // record. Whoever keeps the raw data depends on v staying alive.
    EXPECT_EQ(raw.pData, &v.data.pEntityComponent->name);
    EXPECT_EQ(raw.size, sizeof(OE::ENTITY_COMPONENT_NAME));

    // A raw copy of a value's record: the new record points at its own name.
    OE::SCRIPT_VALUE& again = value();
    ASSERT_EQ(m_EntityComponent.fromRawData(&again, raw.pData, raw.size), 0);
    EXPECT_TRUE(PointsIntoItsRecord(again));
    // Frees the source before reading the second value, which shows that the two share no record.
    // Clearing pType makes TearDown skip v, so it is not freed twice.
    m_EntityComponent.freeValue(&v);
    v.pType = nullptr;
    EXPECT_EQ(text(m_EntityComponent, again), "Ship.Engine");

    // A null component pointer is accepted and means an empty component; the entity name is still
    // "Ship" from above.
    name.componentName = nullptr;
    OE::SCRIPT_VALUE& noComponent = value();
    ASSERT_EQ(m_EntityComponent.fromRawData(&noComponent, &name, sizeof(name)), 0);
    EXPECT_EQ(text(m_EntityComponent, noComponent), "Ship.");

    OETest::CAssertCapture asserts;
    OE::SCRIPT_VALUE& refused = value();
    // One byte short is enough to be refused, before any value is made.
    EXPECT_EQ(m_EntityComponent.fromRawData(&refused, &name, sizeof(name) - 1), OE_F_INVALID_ARG);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "RawData.size == sizeof(ENTITY_COMPONENT_NAME)");
}

TEST_F(EntityValueTypes, EntityComponentCopyPointsAtItsOwnName)
{
    OE::SCRIPT_VALUE& source = parse(m_EntityComponent, "Ship.Engine");
    OE::SCRIPT_VALUE& copy = value();
    ASSERT_EQ(m_EntityComponent.copy(&source.data, &copy), 0);
    EXPECT_NE(copy.data.pEntityComponent, source.data.pEntityComponent);
    EXPECT_TRUE(PointsIntoItsRecord(copy));
    // Checked before toString has run on the copy, so this is the state that copy itself leaves.
    EXPECT_EQ(copy.pStorage, nullptr);
    EXPECT_EQ(text(m_EntityComponent, copy), "Ship.Engine");
}

TEST_F(EntityValueTypes, EntityComponentWithoutRecordReportsInsteadOfReadingNull)
{
    OE::SCRIPT_VALUE& v = value();
    v.pType = &m_EntityComponent;
    OETest::CAssertCapture asserts;
    oeConstStr szText = nullptr;
    EXPECT_EQ(m_EntityComponent.toString(&szText, &v), OE_F_INVALID_ARG);
    // szText started as null, so the empty string shows that toString sets its output even when it
    // fails.
    EXPECT_STREQ(szText, "");
    OE::SCRIPT_VALUE& destination = value();
    EXPECT_EQ(m_EntityComponent.copy(&v.data, &destination), OE_F_INVALID_ARG);
    // A failed copy leaves the destination without a type, so TearDown has nothing to free through
    // it.
    EXPECT_EQ(destination.pType, nullptr);
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[0].expression, "p_storage");
    EXPECT_EQ(asserts.reports()[1].expression, "p_storage");
}

TEST_F(EntityValueTypes, NamesAreNotSerialized)
{
    OE::CSerializeBuffer buffer;
    OE::SCRIPT_VALUE& entity = parse(m_Entity, "Ship");
    OE::SCRIPT_VALUE& component = parse(m_EntityComponent, "Ship.Engine");
    EXPECT_EQ(m_Entity.serialize(&buffer, &entity.data), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(m_EntityComponent.serialize(&buffer, &component.data), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(m_Entity.deserialize(&entity, &buffer), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(m_EntityComponent.deserialize(&component, &buffer), OE_F_NOT_IMPLEMENTED);
    // The failed serialize calls wrote nothing to the buffer, and the failed deserialize below
    // leaves the entity's name in place.
    EXPECT_EQ(buffer.getEndPos(), 0u);
    EXPECT_EQ(text(m_Entity, entity), "Ship");
}
