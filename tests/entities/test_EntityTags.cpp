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
// Stands in for the entity record: a tag list and a reference count.
struct FAKE_ENTITY
{
    OE::ENTITY_TAG* pTags = nullptr;
    int refCount = 0;
};

FAKE_ENTITY* Fake(OE::CEntity* pEntity)
{
    return reinterpret_cast<FAKE_ENTITY*>(pEntity);
}

OE::CEntity* Entity(FAKE_ENTITY& fake)
{
    return reinterpret_cast<OE::CEntity*>(&fake);
}

class CFakeEntityLinks : public OE::IEntityLinkSeam
{
public:
    void acquireEntity(OE::CEntity* pEntity) override { ++Fake(pEntity)->refCount; }
    void releaseEntity(OE::CEntity* pEntity) override
    {
        --Fake(pEntity)->refCount;
        released.push_back(Fake(pEntity));
    }
    OE::ENTITY_TAG** getEntityTagList(OE::CEntity* pEntity) override { return &Fake(pEntity)->pTags; }

    std::vector<FAKE_ENTITY*> released;
};

std::vector<std::string> TagNames(const FAKE_ENTITY& entity)
{
    std::vector<std::string> names;
    for (const OE::ENTITY_TAG* p = entity.pTags; p; p = p->next)
        names.push_back(p->name);
    return names;
}

class EntityTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pPreviousPool = OE::SetEntityTagPool(&m_Pool);
        m_pPreviousLinks = OE::SetEntityLinkSeam(&m_Links);
    }
    void TearDown() override
    {
        OE::SetEntityLinkSeam(m_pPreviousLinks);
        OE::SetEntityTagPool(m_pPreviousPool);
    }

    oeConstStr tag(oeConstStr szName)
    {
        oeConstStr handle = nullptr;
        EXPECT_EQ(m_Names.createEntityTagName(szName, &handle), 0);
        return handle;
    }

    OE::CEntityNameManager m_Names;
    OE::CEntityTagPool m_Pool;
    CFakeEntityLinks m_Links;

private:
    OE::CEntityTagPool* m_pPreviousPool = nullptr;
    OE::IEntityLinkSeam* m_pPreviousLinks = nullptr;
};

TEST_F(EntityTags, AddingKeepsTheEntityListInNameOrderAndTakesOneReference)
{
    FAKE_ENTITY ship;
    OE::SCENE_TAG beta(tag("beta"));
    OE::SCENE_TAG alpha(tag("Alpha"));
    OE::SCENE_TAG gamma(tag("gamma"));
    OE::SCENE_TAG underscore(tag("_hidden"));
    EXPECT_EQ(beta.addEntity(Entity(ship)), 0);
    EXPECT_EQ(gamma.addEntity(Entity(ship)), 0);
    EXPECT_EQ(alpha.addEntity(Entity(ship)), 0);
    EXPECT_EQ(underscore.addEntity(Entity(ship)), 0);
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"_hidden", "Alpha", "beta", "gamma"}));
    EXPECT_EQ(ship.refCount, 4);

    // The second time through the same entry changes nothing.
    EXPECT_EQ(beta.addEntity(Entity(ship)), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(beta.entities.size(), 1u);
    EXPECT_EQ(ship.refCount, 4);
    EXPECT_EQ(m_Pool.getUsedCount(), 4u);
}

TEST_F(EntityTags, RemovingAnEntityGivesBackItsNodeAndReference)
{
    FAKE_ENTITY ship;
    FAKE_ENTITY rock;
    OE::SCENE_TAG enemy(tag("enemy"));
    OE::SCENE_TAG cover(tag("cover"));
    ASSERT_EQ(enemy.addEntity(Entity(ship)), 0);
    ASSERT_EQ(cover.addEntity(Entity(ship)), 0);
    ASSERT_EQ(cover.addEntity(Entity(rock)), 0);

    EXPECT_EQ(enemy.removeEntity(Entity(ship)), 0);
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"cover"}));
    EXPECT_EQ(ship.refCount, 1);
    EXPECT_TRUE(enemy.entities.empty());
    EXPECT_EQ(m_Pool.getUsedCount(), 2u);

    // Not carried: left alone.
    EXPECT_EQ(enemy.removeEntity(Entity(rock)), 0);
    EXPECT_EQ(rock.refCount, 1);
    EXPECT_EQ(TagNames(rock), (std::vector<std::string>{"cover"}));
}

TEST_F(EntityTags, NodesAreMatchedByHandleNotByText)
{
    FAKE_ENTITY ship;
    OE::SCENE_TAG interned(tag("enemy"));
    ASSERT_EQ(interned.addEntity(Entity(ship)), 0);
    // Same text, another pointer: not this entry's tag.
    const char szOther[] = "enemy";
    OE::SCENE_TAG stray(szOther);
    EXPECT_EQ(stray.addEntity(Entity(ship)), OE_S_ENTITY_ALREADY_HAS_TAG);
    EXPECT_EQ(stray.removeEntity(Entity(ship)), 0);
    EXPECT_EQ(TagNames(ship), (std::vector<std::string>{"enemy"}));
    EXPECT_EQ(ship.refCount, 1);
}

TEST_F(EntityTags, DroppingAnEntryUntagsAndReleasesEveryEntityLastFirst)
{
    FAKE_ENTITY entities[3];
    {
        OE::SCENE_TAG pickup(tag("pickup"));
        OE::SCENE_TAG keep(tag("keep"));
        for (FAKE_ENTITY& e : entities)
        {
            ASSERT_EQ(pickup.addEntity(Entity(e)), 0);
            ASSERT_EQ(keep.addEntity(Entity(e)), 0);
        }
        pickup.removeFromEntities();
        EXPECT_TRUE(pickup.entities.empty());
        for (const FAKE_ENTITY& e : entities)
        {
            EXPECT_EQ(TagNames(e), (std::vector<std::string>{"keep"}));
            EXPECT_EQ(e.refCount, 1);
        }
        // The array is in address order, so the release order is the reverse of it.
        std::vector<FAKE_ENTITY*> byAddress = {&entities[0], &entities[1], &entities[2]};
        std::sort(byAddress.begin(), byAddress.end(), std::greater<FAKE_ENTITY*>());
        EXPECT_EQ(m_Links.released, byAddress);
    }
    // The destructors did the same for the other entry.
    for (const FAKE_ENTITY& e : entities)
    {
        EXPECT_EQ(e.pTags, nullptr);
        EXPECT_EQ(e.refCount, 0);
    }
    EXPECT_EQ(m_Pool.getUsedCount(), 0u);
}

TEST_F(EntityTags, EntityArrayReleasesFromTheLast)
{
    FAKE_ENTITY a;
    FAKE_ENTITY b;
    OE::ENTITY_ARRAY array;
    array.pushBack(Entity(a));
    array.pushBack(Entity(b));
    array.pushBack(Entity(a));
    array.releaseEntities();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(m_Links.released, (std::vector<FAKE_ENTITY*>{&a, &b, &a}));
    EXPECT_EQ(a.refCount, -2);
}

TEST_F(EntityTags, WithoutEntityOrPoolNothingIsTagged)
{
    OE::SCENE_TAG enemy(tag("enemy"));
    EXPECT_EQ(enemy.addEntity(nullptr), OE_F_INVALID_ARG);
    FAKE_ENTITY ship;
    OE::SetEntityTagPool(nullptr);
    EXPECT_EQ(enemy.addEntity(Entity(ship)), OE_F_INVALID_ARG);
    EXPECT_EQ(ship.refCount, 0);
    OE::SetEntityTagPool(&m_Pool);
}
}
