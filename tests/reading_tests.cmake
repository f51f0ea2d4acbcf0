# Device codes, lock bits, the range prompt, memory read-out and listings.
lptprog_add_unit_test(reading_tests
    device_codes_test.cpp
    lock_bits_test.cpp
    mem_range_test.cpp
    read_out_test.cpp)
# Its fixture DeviceCodes hides the type of that name from the files after it.
set_source_files_properties(device_codes_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
lptprog_add_program_test(reading_e2e_test reading_e2e_test.cpp)
target_link_libraries(reading_e2e_test PRIVATE lptprog_e2e_case)
