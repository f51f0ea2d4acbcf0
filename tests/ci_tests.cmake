# The checks of CI itself, on inputs of their own.
lptprog_add_program_test(check_layers_test check_layers_test.cpp)
