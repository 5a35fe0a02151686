// The two factory families behind the core's component types: one shared
// instance, or objects taken from a pool of blocks.
#pragma once

#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityComponentFactory.h"

#include <new>
#include <type_traits>
#include <utility>

namespace OE
{
// T is built as T(factory), answers oeResult setUp() (the step that follows
// construction, e.g. publishing itself) and forwards its release() to
// releaseInstance.
template<class T>
class CSingletonComponentFactory : public IComponentFactory
{
public:
    explicit CSingletonComponentFactory(const COMPONENT_FACTORY_INFO& info) : m_Info(info) {}
    ~CSingletonComponentFactory() override = default;
    CSingletonComponentFactory(const CSingletonComponentFactory&) = delete;
    CSingletonComponentFactory& operator=(const CSingletonComponentFactory&) = delete;

    const COMPONENT_FACTORY_INFO* getInfo() override { return &m_Info; }

    oeResult createInstance(IObject** ppObject) override
    {
        if (!OE_VERIFY_TEXT(ppObject, "ppObject"))
            return OE_F_INVALID_ARG;
        *ppObject = nullptr;
        if (m_pInstance)
        {
            ++m_ComponentRefCount;
            *ppObject = m_pInstance;
            return 0;
        }
        T* pNew = nullptr;
        try
        {
            pNew = new T(*this);
        }
        catch (...)
        {
            return OE_F_OUT_OF_MEMORY;
        }
        // Counted before the set-up, so that releasing a failed one destroys it.
        m_pInstance = pNew;
        m_ComponentRefCount = 1;
        const oeResult result = pNew->setUp();
        if (OE_FAILED(result))
        {
            if (m_pInstance == pNew)
                pNew->release();
            m_pInstance = nullptr;
            m_ComponentRefCount = 0;
            return result;
        }
        *ppObject = pNew;
        return 0;
    }

    void releaseInstance(T* pInstance)
    {
        OE_VERIFY_TEXT(m_ComponentRefCount >= 0, "m_ComponentRefCount >= 0");
        OE_VERIFY_TEXT(pInstance == m_pInstance, "pInstance == m_pInstance");
        if (m_ComponentRefCount-- == 1)
        {
            T* const pDead = m_pInstance;
            m_pInstance = nullptr;
            delete pDead;
        }
    }

    T* getInstance() const { return m_pInstance; }
    oeInt getRefCount() const { return m_ComponentRefCount; }

private:
    COMPONENT_FACTORY_INFO m_Info;
    T* m_pInstance = nullptr;
    oeInt m_ComponentRefCount = 0;
};

// Objects in blocks of K with a count of the live ones. A released object is
// destroyed and its slot goes back to the free list.
template<class T, oeUInt K>
class CPooledObjects
{
public:
    CPooledObjects() = default;
    CPooledObjects(const CPooledObjects&) = delete;
    CPooledObjects& operator=(const CPooledObjects&) = delete;

    // Null when a block cannot be had or the constructor throws.
    template<class... ARGS>
    T* make(ARGS&&... args)
    {
        T* pSlot = nullptr;
        try
        {
            pSlot = m_Slots.allocate();
            T* const pObject = ::new (static_cast<void*>(pSlot)) T(static_cast<ARGS&&>(args)...);
            ++m_LiveCount;
            return pObject;
        }
        catch (...)
        {
            m_Slots.freeObject(pSlot);
            return nullptr;
        }
    }

    void releaseObject(T* pObject)
    {
        if (!pObject)
            return;
        pObject->~T();
        m_Slots.freeObject(pObject);
        --m_LiveCount;
    }

    // Every block goes; objects still live are not destroyed.
    void freeAll()
    {
        m_Slots.freeBlocks();
        m_LiveCount = 0;
    }

    oeUInt getMemoryUsed() const { return m_LiveCount * static_cast<oeUInt>(sizeof(T)); }
    oeUInt getLiveCount() const { return m_LiveCount; }
    oeUInt getBlockCount() const { return m_Slots.getBlockCount(); }

private:
    CFixedAllocator<T, K> m_Slots;
    oeUInt m_LiveCount = 0;
};

// Whether T has the set-up step oeResult setUp().
template<class T, class = void>
struct HAS_SET_UP : std::false_type
{
};
template<class T>
struct HAS_SET_UP<T, std::void_t<decltype(std::declval<T&>().setUp())>> : std::true_type
{
};

// T is built as T(factory) and forwards its release() to releaseObject. When
// T has a setUp() step, it follows construction, and a failed one gives the
// object back to the free list and is answered.
template<class T, oeUInt K>
class CPooledComponentFactory : public IComponentFactory, public CPooledObjects<T, K>
{
public:
    explicit CPooledComponentFactory(const COMPONENT_FACTORY_INFO& info) : m_Info(info) {}
    ~CPooledComponentFactory() override = default;

    const COMPONENT_FACTORY_INFO* getInfo() override { return &m_Info; }

    oeResult createInstance(IObject** ppObject) override
    {
        if (!OE_VERIFY_TEXT(ppObject, "ppObject"))
            return OE_F_INVALID_ARG;
        T* const pObject = this->make(*this);
        *ppObject = nullptr;
        if (!pObject)
            return OE_F_OUT_OF_MEMORY;
        if constexpr (HAS_SET_UP<T>::value)
        {
            const oeResult result = pObject->setUp();
            if (OE_FAILED(result))
            {
                this->releaseObject(pObject);
                return result;
            }
        }
        *ppObject = pObject;
        return 0;
    }

private:
    COMPONENT_FACTORY_INFO m_Info;
};

// The implementation objects of an entity component type, made from blocks of
// K: T is built as T(factory, owner), the owner being the entity component it
// serves, and forwards its release() to releaseObject. T derives from
// IEntityComponentImpl (through CEntityComponentImplBase).
template<class T, oeUInt K>
class CPooledFactory : public IEntityComponentImplFactory, public CPooledObjects<T, K>
{
public:
    explicit CPooledFactory(const ENTITY_COMPONENT_INFO& info) : m_Info(info) {}
    ~CPooledFactory() override = default;

    const ENTITY_COMPONENT_INFO* getInfo() override { return &m_Info; }

    oeResult createImpl(IEntityComponent* pOwner, IEntityComponentImpl** ppImpl) override
    {
        if (!OE_VERIFY_TEXT(ppImpl, "ppImpl"))
            return OE_F_INVALID_ARG;
        T* const pImpl = this->make(*this, pOwner);
        *ppImpl = pImpl;
        return pImpl ? 0 : OE_F_OUT_OF_MEMORY;
    }
    void freeAll() override { CPooledObjects<T, K>::freeAll(); }
    oeUInt getMemoryUsed() override { return CPooledObjects<T, K>::getMemoryUsed(); }

private:
    ENTITY_COMPONENT_INFO m_Info;
};
}
