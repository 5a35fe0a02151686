/*
 * Scene tags and entity records are tested against each other here. A tag entry lists its
 * entities, while each entity chains the tag nodes it carries. Adding an entity to an entry takes
 * one node from a shared pool and one reference on the record, and removal or the end of the entry
 * gives both back. The fixture sets up the pools and supplies name handles; the tests then read
 * the chain, the reference counts and the pools' use counts to see that the two sides agree.
 */
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/oeResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Follows the node chain from its head, so the result has the entity's own list order and is empty
// when the entity carries no tag.
std::vector<std::string> TagNames(const OE::CEntity& entity)
{
    std::vector<std::string> names;
    for (const OE::ENTITY_TAG* p = entity.getTags(); p; p = p->next)
        names.push_back(p->name);
    return names;
}

// Entity records without a scene; the entity pools own the tag nodes.
class EntityTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OE::CEntityComponent::createAllocator();
        OE::CEntity::createAllocator();
        ASSERT_NE(OE::GetEntityTagPool(), nullptr);
    }
    // Runs the reverse of SetUp: entities go before components, and the tag pool must be gone
    // after both.
    void TearDown() override
    {
        OE::CEntity::destroyAllocator();
        OE::CEntityComponent::destroyAllocator();
        EXPECT_EQ(OE::GetEntityTagPool(), nullptr);
    }

    oeConstStr tag(oeConstStr szName)
    {
        oeConstStr handle = nullptr;
        EXPECT_EQ(m_Names.createEntityTagName(szName, &handle), 0);
        return handle;
    }
    // A new record starts with no references, so the counts read in the tests are those taken by
    // tag entries.
    static OE::CEntity& entity() { return *OE::CEntity::createInstance(); }
    // A destroyed record goes back to its pool with its last reference.
    static OE::CEntity& dyingEntity()
    {
        OE::CEntity& e = entity();
        e.setStateByte(OE::CEntity::STATE_DESTROYED);
        return e;
    }
    static oeUInt tagNodesInUse() { return OE::GetEntityTagPool()->getUsedCount(); }

    // Outlives the entries local to a test body, whose names point at handles it gave out.
    OE::CEntityNameManager m_Names;
};

TEST_F(EntityTags, AddingKeepsTheEntityListInNameOrderAndTakesOneReference)
{
    OE::CEntity& ship = entity();
    OE::SCENE_TAG beta(tag("beta"));
    OE::SCENE_TAG alpha(tag("Alpha"));
    OE::SCENE_TAG gamma(tag("gamma"));
    OE::SCENE_TAG underscore(tag("_hidden"));
    EXPECT_EQ(beta.addEntity(&ship), 0);
    EXPECT_EQ(gamma.addEntity(&ship), 0);
    EXPECT_EQ(alpha.addEntity(&ship), 0);
    EXPECT_EQ(underscore.addEntity(&ship), 0);
    // The order ignores case: '_' (95) comes before 'a' (97), whereas plain byte order would put
    // "Alpha" first, as 'A' is 65.
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"_hidden", "Alpha", "beta", "gamma"}));
    EXPECT_EQ(ship.getRefCount(), 4);

    // The second time through the same entry changes nothing.
    EXPECT_EQ(beta.addEntity(&ship), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(beta.entities.size(), 1u);
    EXPECT_EQ(ship.getRefCount(), 4);
    EXPECT_EQ(tagNodesInUse(), 4u);
}

TEST_F(EntityTags, RemovingAnEntityGivesBackItsNodeAndReference)
{
    OE::CEntity& ship = entity();
    OE::CEntity& rock = entity();
    OE::SCENE_TAG enemy(tag("enemy"));
    OE::SCENE_TAG cover(tag("cover"));
    ASSERT_EQ(enemy.addEntity(&ship), 0);
    ASSERT_EQ(cover.addEntity(&ship), 0);
    ASSERT_EQ(cover.addEntity(&rock), 0);

    EXPECT_EQ(enemy.removeEntity(&ship), 0);
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"cover"}));
    EXPECT_EQ(ship.getRefCount(), 1);
    EXPECT_TRUE(enemy.entities.empty());
    // Three nodes were taken and one came back; ship and rock each keep one for "cover".
    EXPECT_EQ(tagNodesInUse(), 2u);

    // Not carried: left alone.
    EXPECT_EQ(enemy.removeEntity(&rock), 0);
    EXPECT_EQ(rock.getRefCount(), 1);
    EXPECT_EQ(TagNames(rock), (std::vector<std::string>{"cover"}));
}

TEST_F(EntityTags, NodesAreMatchedByHandleNotByText)
{
    OE::CEntity& ship = entity();
    OE::SCENE_TAG interned(tag("enemy"));
    ASSERT_EQ(interned.addEntity(&ship), 0);
    // Same text, another pointer: not this entry's tag.
    const char szOther[] = "enemy";
    OE::SCENE_TAG stray(szOther);
    // Adding treats equal text as a tag already carried, but removal looks for the same pointer,
    // so it finds nothing and still returns 0.
    EXPECT_EQ(stray.addEntity(&ship), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(stray.removeEntity(&ship), 0);
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"enemy"}));
    EXPECT_EQ(ship.getRefCount(), 1);
}

TEST_F(EntityTags, DroppingAnEntryUntagsAndReleasesEveryEntityLastFirst)
{
    OE::CEntity* entities[3] = {&dyingEntity(), &dyingEntity(), &dyingEntity()};
    {
        OE::SCENE_TAG keep(tag("keep"));
        OE::SCENE_TAG pickup(tag("pickup"));
        for (OE::CEntity* e : entities)
        {
            ASSERT_EQ(pickup.addEntity(e), 0);
            ASSERT_EQ(keep.addEntity(e), 0);
        }
        // Only this entry's references go. The ones held by "keep" leave each count at 1, so no
        // record returns to the pool yet.
        pickup.removeFromEntities();
        EXPECT_TRUE(pickup.entities.empty());
        for (const OE::CEntity* e : entities)
        {
            EXPECT_EQ(TagNames(*e), (std::vector<std::string>{"keep"}));
            EXPECT_EQ(e->getRefCount(), 1u);
        }
        EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 3u);
    }
    // The destructor did the same for the other entry: the last references
    // went, the highest address first (the array is in address order), so the
    // pool hands the lowest back first.
    EXPECT_EQ(tagNodesInUse(), 0u);
    EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 0u);
    std::vector<OE::CEntity*> byAddress(entities, entities + 3);
    std::sort(byAddress.begin(), byAddress.end());
    for (OE::CEntity* pExpected : byAddress)
        EXPECT_EQ(OE::CEntity::createInstance(), pExpected);
}

TEST_F(EntityTags, EntityArrayReleasesFromTheLast)
{
    OE::CEntity& a = dyingEntity();
    OE::CEntity& b = dyingEntity();
    a.acquire();
    a.acquire();
    b.acquire();
    OE::ENTITY_ARRAY array;
    array.pushBack(&a);
    array.pushBack(&b);
    array.pushBack(&a);
    // One reference is given back per slot: a goes from 2 to 1, b from 1 to 0, then a from 1 to 0.
    array.releaseEntities();
    EXPECT_TRUE(array.empty());
    // a's last reference went last: it is the newest free record.
    EXPECT_EQ(OE::g_pEntityPool->getUsedCount(), 0u);
    EXPECT_EQ(OE::CEntity::createInstance(), &a);
    EXPECT_EQ(OE::CEntity::createInstance(), &b);
}

TEST_F(EntityTags, WithoutEntityOrPoolNothingIsTagged)
{
    OE::SCENE_TAG enemy(tag("enemy"));
    EXPECT_EQ(enemy.addEntity(nullptr), OE_F_INVALID_ARG);
    OE::CEntity& ship = entity();
    OE::CEntityTagPool* const pPool = OE::SetEntityTagPool(nullptr);
    EXPECT_EQ(enemy.addEntity(&ship), OE_F_INVALID_ARG);
    EXPECT_EQ(ship.getRefCount(), 0u);
    // TearDown needs the pool that SetUp made, so it is put back before the test ends.
    OE::SetEntityTagPool(pPool);
}
}
