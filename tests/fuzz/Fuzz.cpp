/*
 * Connects libFuzzer to Fuzz and points the settings and data folders at a temporary one first.
 */
#include "tests/fuzz/Fuzz.h"

#include "tests/support/Files.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so that the folder outlasts this call.
    static const TempFolder home;
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz(std::string(data, data + size));
    return 0;
}
