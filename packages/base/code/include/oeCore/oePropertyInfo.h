// One exposed property as the constant property tables describe it. Tables are
// sorted by name, case-insensitively, and searched with OE::SearchByName.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
struct PROPERTY_INFO
{
    oeConstStr szName;  // first: SearchByName reads it
    oeConstStr szDescription;
    oeConstStr szType;
    oeConstStr szDefault;
    oeConstStr szValidation;
    uint8_t flags;
};

constexpr uint8_t PROPERTY_FLAG_SAVE = 0x01;
constexpr uint8_t PROPERTY_FLAG_LOAD = 0x02;
constexpr uint8_t PROPERTY_FLAG_GET = 0x04;
constexpr uint8_t PROPERTY_FLAG_SET = 0x08;
constexpr uint8_t PROPERTY_FLAG_ADVANCED = 0x10;
constexpr uint8_t PROPERTY_FLAG_DIAGNOSTIC = 0x20;
constexpr uint8_t PROPERTY_FLAG_DEFAULT = 0x40;
constexpr uint8_t PROPERTY_FLAG_RESERVED = 0x80;
}
