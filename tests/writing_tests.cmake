# Byte programming, burn and alter, the ROM and EEP files, the ELF reader, and their rows; byte
# programming and burn with the EEPROM setting of each deliverable.
lptprog_add_unit_test(writing_tests
    alter_rows_test.cpp
    alter_dialogue_test.cpp
    burn_test.cpp
    eeprom_page_test.cpp
    page_write_test.cpp
    prog_mem_byte_test.cpp
    elf_file_test.cpp
    rom_file_test.cpp)
# Output is burn_test's too.
set_source_files_properties(rom_file_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Runs of lptprog-sim and lptprog-ee-sim.
lptprog_add_program_test(writing_e2e_test writing_e2e_test.cpp)
target_link_libraries(writing_e2e_test PRIVATE lptprog_e2e_case)
# Runs of lptprog-sim that load the toolchains' Intel HEX and ELF files.
lptprog_add_program_test(toolchain_load_e2e_test toolchain_load_e2e_test.cpp)
target_link_libraries(toolchain_load_e2e_test PRIVATE lptprog_e2e_case)
# Runs of lptprog-sim on a bench of each part of the table.
lptprog_add_program_test(parts_e2e_test parts_e2e_test.cpp PART_CASES "*")
target_link_libraries(parts_e2e_test PRIVATE lptprog_sim lptprog_device)
