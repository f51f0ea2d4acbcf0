# The fuse bytes: their reading, and the rows that show and write them.
lptprog_add_unit_test(fuse_tests fuse_reading_test.cpp)
# The fuse rows on a part of each fuse family, and on every part of the table (labelled parts), by
# lptprog-sim on the bench and by the start-up of the hardware programs in-process on a fake host
# with a simulated target behind its cable.
lptprog_add_program_test(fuse_program_tests fuse_e2e_test.cpp fuse_hardware_test.cpp
                         PART_CASES "Parts/*")
target_link_libraries(fuse_program_tests PRIVATE lptprog_linux_start lptprog_sim)
# The SCK pace that the fuses allow, by lptprog-sim on an ATtiny85 of each clock, and by the
# start-up of the hardware programs in-process on a fake host, with EEPROM pages.
lptprog_add_program_test(clock_pace_program_tests clock_pace_e2e_test.cpp
                         attiny85_hardware_test.cpp)
target_link_libraries(clock_pace_program_tests PRIVATE lptprog_linux_start lptprog_sim)
