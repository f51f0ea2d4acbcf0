lptprog_add_unit_test(link_tests cable_test.cpp exchange_test.cpp)
