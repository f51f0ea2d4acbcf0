lptprog_add_unit_test(link_tests cable_test.cpp exchange_test.cpp programming_mode_test.cpp
                      link_failure_test.cpp)
