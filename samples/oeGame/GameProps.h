// The entity component types of the package's props (Transform, Mesh,
// RigidBody, PointLight, Billboard): the sample draws and simulates nothing,
// so each part only keeps what its template says. The game's module lists
// them, and so does its studio, which edits the same levels.
#pragma once

#include <memory>

namespace OE
{
class CModule;
}

namespace Game
{
class CPropPartFactories
{
public:
    CPropPartFactories();
    ~CPropPartFactories();
    CPropPartFactories(const CPropPartFactories&) = delete;
    CPropPartFactories& operator=(const CPropPartFactories&) = delete;

    // Before the module is registered; the factories must outlive it.
    void addTo(OE::CModule& module);

private:
    struct FACTORIES;
    std::unique_ptr<FACTORIES> m_pFactories;
};
}
