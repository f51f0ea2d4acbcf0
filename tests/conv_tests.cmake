# lptprog-conv: the Intel HEX reader and writer and the comparison in-process, the program's own
# runs, and the round trips with the AVR toolchains and the bench.
lptprog_add_unit_test(conv_tests conv_intel_hex_test.cpp conv_compare_test.cpp)
target_link_libraries(conv_tests PRIVATE lptprog_conv)
lptprog_add_program_test(conv_e2e_test conv_e2e_test.cpp)
lptprog_add_program_test(conv_toolchain_test conv_toolchain_test.cpp)
# Intel HEX files from public projects, kept beside the source tree.
cmake_path(SET corpus_dir NORMALIZE "${PROJECT_SOURCE_DIR}/../shared/corpus/intel-hex")
target_compile_definitions(conv_toolchain_test PRIVATE LPTPROG_CORPUS_DIR="${corpus_dir}")
