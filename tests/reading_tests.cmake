# Device codes, lock bits, the range prompt, memory read-out and listings.
lptprog_add_unit_test(reading_tests
    mem_range_test.cpp)
