// Writes the environment file that start-up reads: <root>/env/default.env
// unless another name is given.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace OETest
{
// An environment that names nothing: every step takes its defaults.
constexpr const char* EMPTY_ENVIRONMENT = "<Environment><Common/></Environment>";

inline void WriteEnvironmentFile(const std::filesystem::path& root, const std::string& text = EMPTY_ENVIRONMENT,
                                 const std::string& name = "default.env")
{
    std::filesystem::create_directories(root / "env");
    std::ofstream out(root / "env" / name, std::ios::binary);
    out << text;
}
}
