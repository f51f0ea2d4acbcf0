# The simulated bench, driven through the port seam as the programmer drives it.
add_executable(bench_tests
    sim_byte_mode_test.cpp
    sim_chip_file_test.cpp
    sim_config_test.cpp
    sim_page_mode_test.cpp
    sim_part_files_test.cpp
    sim_parts_test.cpp
    sim_pc_test.cpp
    sim_start_bench_test.cpp
    sim_target_test.cpp
    sim_vcd_test.cpp
)
target_link_libraries(bench_tests PRIVATE lptprog_sim lptprog_port lptprog_test_support
                      GTest::gtest_main)
target_precompile_headers(bench_tests REUSE_FROM lptprog_test_support)
# NONE and LockCase are sim_page_mode_test's too, VARIABLES sim_part_files_test's.
set_source_files_properties(sim_parts_test.cpp sim_target_test.cpp sim_start_bench_test.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
gtest_discover_tests(bench_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# The waveform of a whole run, read by an independent waveform tool.
lptprog_add_program_test(sim_waveform_viewer_test sim_waveform_viewer_test.cpp)
