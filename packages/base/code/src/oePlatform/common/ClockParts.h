// Each system's clock readings, behind the shared test override.
#pragma once

#include <cstdint>

namespace OE
{
namespace Platform
{
bool SystemCounterFrequency(int64_t* pFrequency);
int64_t SystemCounter();
uint32_t SystemMilliseconds();
}
}
