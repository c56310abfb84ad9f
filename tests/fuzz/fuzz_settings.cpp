// Fuzzes the reader of "Quillo!.cfg": the input is the settings file, of any
// version and length. Whatever it held, the settings it leads to must be
// written as version 5 and read back unchanged.

#include <cstdint>
#include <span>

#include "core/file_io.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quillo;
using quillo::fuzz::fail;

namespace {

// readSettings takes no more than this from the file.
constexpr std::size_t ReadLimit = 4096;

void checkRoundTrip(const Settings& settings) {
    const auto bytes = encodeSettings(settings);
    static_assert(sizeof bytes == SettingsFileSize, "a settings file is 366 bytes");
    if (bytes[0] != 5 || bytes[1] != 0) fail("encodeSettings did not write version 5");
    Settings back;
    decodeSettings(back, bytes);
    if (!(back == settings)) fail("settings changed on the way through the file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterPrivateWorkDir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Settings decoded;
    decodeSettings(decoded, input);
    checkRoundTrip(decoded);

    fuzz::writeInputFile(SettingsFileName, input);
    AppSettings = Settings{};
    if (readSettings() != 1) fail("readSettings did not read an existing file");
    if (size <= ReadLimit && !(AppSettings == decoded)) fail("readSettings and decodeSettings disagree");
    checkRoundTrip(AppSettings);
    return 0;
}
