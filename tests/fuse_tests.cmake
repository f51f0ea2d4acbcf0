# The fuse bytes: their reading, and the rows that show and write them.
lptprog_add_unit_test(fuse_tests fuse_reading_test.cpp)
# Runs of lptprog-sim on a bench of a part of each fuse family.
lptprog_add_program_test(fuse_e2e_test fuse_e2e_test.cpp)
target_link_libraries(fuse_e2e_test PRIVATE lptprog_sim)
