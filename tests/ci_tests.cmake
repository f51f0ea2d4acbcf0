# The checks of CI itself, on inputs of their own.
lptprog_add_program_test(check_layers_test check_layers_test.cpp)
# The libraries each program links, read from the link statements of the Ninja build.
if(CMAKE_GENERATOR MATCHES "Ninja")
    lptprog_add_program_test(program_links_test program_links_test.cpp)
    target_compile_definitions(program_links_test PRIVATE
                               LPTPROG_BUILD_NINJA="${PROJECT_BINARY_DIR}/build.ninja")
    # The demo's build (./run-demo) makes every program and all else that `cmake --install` copies.
    add_test(NAME demo_builds_every_installed_file
             COMMAND ${PROJECT_SOURCE_DIR}/.ci/check-demo-build ${PROJECT_BINARY_DIR})
endif()
