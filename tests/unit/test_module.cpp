// A module for the loader's tests: a table of one number, for interface 7.
#include <cstdint>

namespace {
struct TestTable {
    std::uint32_t abi;
    int value;
};
constexpr TestTable Table{7, 42};
}  // namespace

extern "C" __attribute__((visibility("default"))) const void* quillo_test_module(std::uint32_t abi) {
    return abi == Table.abi ? &Table : nullptr;
}
