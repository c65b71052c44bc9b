#pragma once
// The updater library's own name, version and build.

constexpr const char* libupdaterName = "libupdater";
constexpr const char* libupdaterVersion = "4.0.0.10849";
constexpr const char* libupdaterBuild = "700a81b4";
