# Fault soak: the programmer's operations as runs of lptprog-sim and lptprog-ee-sim against a
# seeded mix of bench faults, checked against a model of the chip and the program.
lptprog_add_program_test(soak_tests soak_test.cpp SLOW)
# The chip file is read and written in the test, before and after each run.
target_link_libraries(soak_tests PRIVATE lptprog_sim)
