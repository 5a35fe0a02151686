// The state of one entity component, pooled in g_pEntityComponentStatePool.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeEntityStates.h"

namespace OE
{
class CEntityState;

// One stored property: its text, and a typed value when its index is not
// NULL_PROPERTY_INDEX.
struct COMPONENT_STATE_PROPERTY
{
    oeConstStr name;
    CString text;
    PROPERTY_VALUE value;
};

inline oeConstStr ComponentStatePropertyName(const COMPONENT_STATE_PROPERTY& p)
{
    return p.name;
}

class CEntityComponentState final : public IEntityComponentState
{
public:
    // A state from the pool, or null (reported) when the pool is missing.
    static CEntityComponentState* createInstance();
    // The pool, made when missing; freeing it runs every state's destructor.
    static void createAllocator();
    static void destroyAllocator();

    CEntityComponentState() = default;
    // Frees the typed values through their types, which must still exist.
    ~CEntityComponentState() override;
    CEntityComponentState(const CEntityComponentState&) = delete;
    CEntityComponentState& operator=(const CEntityComponentState&) = delete;

    oeConstStr getName() const override { return m_szName; }
    oeResult setName(oeConstStr szName) override;
    oeConstStr getType() const override { return m_szType; }
    oeResult setType(oeConstStr szType) override;
    int8_t getPriority() const override { return m_Priority; }
    void setPriority(int8_t priority) override { m_Priority = priority; }
    void setFlags(uint8_t flags) override { m_Flags = flags; }
    uint8_t getFlags() const override { return m_Flags; }
    oeResult init(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags) override;
    void getInfo(oeConstStr* pszName, oeConstStr* pszType, int8_t* pPriority, uint8_t* pFlags) const override;
    oeUInt getNumProperties() const override { return m_Properties.size(); }
    oeConstStr getProperty(oeConstStr szName, PROPERTY_VALUE* pValue) const override;
    oeConstStr getPropertyFromIndex(uint16_t index, oeConstStr* pszName, PROPERTY_VALUE* pValue) const override;
    oeResult setProperty(oeConstStr szName, oeConstStr szText, const PROPERTY_VALUE* pValue) override;
    oeResult resetProperty(oeConstStr szName) override;
    oeResult resetPropertyFromIndex(uint16_t index) override;
    void resetProperties() override;
    void clear() override;
    IEntityComponentState* clone() const override;
    const IEntityState* getEntityState() const override;
    IEntityState* getEntityState() override;
    void release() override;

    // The typed value stored at the position in name order, read in place
    // (cleared, with NULL_PROPERTY_INDEX, for a text alone); null past the end.
    const PROPERTY_VALUE* getStoredValue(uint16_t index) const
    {
        return index < m_Properties.size() ? &m_Properties[index].value : nullptr;
    }
    // Room for that many properties in all; allocation failures propagate.
    void reserveProperties(oeUInt count) { m_Properties.reserve(count); }
    // A new unattached copy; allocation failures propagate.
    CEntityComponentState* cloneState() const;
    // Set by the entity state that inserts it or takes it out.
    void setOwner(CEntityState* pOwner) { m_pOwner = pOwner; }
    CEntityState* getOwner() const { return m_pOwner; }
    // The entity state renames through this, having checked the handle.
    void setNameHandle(oeConstStr szHandle) { m_szName = szHandle; }

private:
    typedef CSortedArray<COMPONENT_STATE_PROPERTY,
                         OrderByNameICase<COMPONENT_STATE_PROPERTY, &ComponentStatePropertyName>>
        PROPERTIES;

    oeResult storeProperty(oeConstStr szName, oeConstStr szText, const PROPERTY_VALUE* pValue);
    static void freeValue(COMPONENT_STATE_PROPERTY& property);
    static oeConstStr readProperty(const COMPONENT_STATE_PROPERTY& property, PROPERTY_VALUE* pValue);

    oeConstStr m_szName = nullptr;
    oeConstStr m_szType = nullptr;
    PROPERTIES m_Properties;
    CEntityState* m_pOwner = nullptr;
    int8_t m_Priority = NULL_ENTITY_COMPONENT_PRIORITY;
    uint8_t m_Flags = 0;
};

inline oeConstStr ComponentStateName(CEntityComponentState* const& p)
{
    return p->getName();
}

typedef CObjectPool<CEntityComponentState, 256> CEntityComponentStatePool;
extern CEntityComponentStatePool* g_pEntityComponentStatePool;
}
