// The environment's bundles: archives opened through the resource manager at
// start-up and closed first at shut-down.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// The setting that holds the value handed to every bundle's archive, and its
// default. A value of another length is refused.
constexpr oeConstStr ARCHIVE_ACCESS_VALUE_KEY = "Core.ArchiveAccessValue";
constexpr oeConstStr DEFAULT_ARCHIVE_ACCESS_VALUE = "oriel.bundles.access.7f3a91c2d4e8b605a9c1e";
constexpr oeUInt ARCHIVE_ACCESS_VALUE_LENGTH = 42;

// Start-up step 22: with the package folder as the current folder, every
// bundle of the environment opened as an archive in its folder; a bundle that
// does not open is passed over. The result of fetching "ResourceManager", or 0.
oeResult OpenEnvironmentBundles();
// Shut-down step 1: closes every open archive. The result of fetching
// "ResourceManager", or 0.
oeResult CloseEnvironmentBundles();
}
