lptprog_add_unit_test(link_tests cable_test.cpp exchange_test.cpp programming_mode_test.cpp)
# BASE is exchange_test's too.
set_source_files_properties(programming_mode_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
