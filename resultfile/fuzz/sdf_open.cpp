// Opens arbitrary bytes as a result file and walks everything the reader offers.
#include <cstddef>
#include <cstdint>

#include "resultfile/fuzz/sdf_walk.h"
#include "resultfile/sdf_reader_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto reader = orvel::open_sdf_reader(data, size);
        volatile uint64_t sum = orvel::sdf_walk::walk(*reader);
        (void)sum;
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
    }
    return 0;
}
