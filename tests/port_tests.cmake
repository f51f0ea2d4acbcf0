lptprog_add_unit_test(port_tests linux_port_test.cpp privileges_test.cpp stop_signals_test.cpp
                      gpio_variable_test.cpp gpio_cable_test.cpp sck_phase_test.cpp
                      spi_variable_test.cpp ftdi_variable_test.cpp target_clock_test.cpp
                      fake_spidev_test.cpp)
target_link_libraries(port_tests PRIVATE lptprog_port_linux GTest::gmock)
lptprog_add_program_test(port_program_tests main_hw_test.cpp hardware_program_test.cpp
                         stop_signals_run_test.cpp cable_failure_test.cpp PART_CASES "Parts/PartOnCable.*")
# The start-up of the hardware programs runs in-process on a fake host, whose cable has a
# simulated target behind it.
target_link_libraries(port_program_tests PRIVATE lptprog_linux_start lptprog_sim)

# The man page renders without a single warning (man-db and groff).
add_test(NAME man_page_renders_without_warnings
         COMMAND sh -c "MANWIDTH=80 man --warnings -l \"$0\" 2>&1 >/dev/null"
                 ${PROJECT_SOURCE_DIR}/man/lptprog.1)
set_tests_properties(man_page_renders_without_warnings PROPERTIES FAIL_REGULAR_EXPRESSION ".")
