// The layer check of CI (.ci/check-layers) on small trees of its own: includes and links down the
// layers pass; an include up a layer, of a unit beside the stack or of a test, a library that links
// one of a higher layer or beside the stack, and a source in a folder that the check does not
// know, each fail with the line that names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;

// The layers as the check names them, bottom up.
const std::string LAYERS = "process port port_policy port_linux link device image burn ui";
const std::string PASSED =
    "includes and links follow the layers: " + LAYERS + " (beside them: sim:port conv:image)\n";
const std::string UP_A_LAYER = " include(s) point up a layer; the order is: " + LAYERS + "\n";

struct TreeCase {
    const char* name;
    // Paths from the top of the tree, and their text.
    Sources sources;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

const TreeCase tree_cases[] = {
    {"includes_down_the_layers_and_of_the_system_pass",
     {{"link/cable.cpp",
       "#include \"link/cable.h\"\n#include <cstdio>\n#include \"port/port.h\"\n"},
      {"ui/menu.cpp", "#include \"burn/burn.h\"\n#include \"process/end_program.h\"\n"},
      {"conv/main.cpp", "#include \"image/rom_file.h\"\n"},
      {"ui/main_sim.cpp", "#include \"sim/bench.h\"\n"},
      {"tests/menu_test.cpp", "#include \"ui/menu.h\"\n#include \"sim/bench.h\"\n"},
      {"process/CMakeLists.txt", "add_library(lptprog_process STATIC end_program.cpp)\n"},
      {"device/CMakeLists.txt", "add_library(lptprog_parts STATIC parts.cpp)\n"},
      {"image/CMakeLists.txt",
       "# The image (target_link_libraries(lptprog_image lptprog_ui) is no call)\n"
       "add_library(lptprog_image STATIC rom_file.cpp)\n"
       "target_link_libraries(lptprog_image PUBLIC lptprog_parts\n"
       "    lptprog_process PRIVATE PkgConfig::LIBELF)\n"},
      {"ui/CMakeLists.txt", "add_library(lptprog_ui STATIC menu.cpp)\n"},
      {"tests/CMakeLists.txt", "target_link_libraries(menu_test PRIVATE lptprog_ui)\n"}},
     0,
     PASSED,
     ""},
    {"include_up_a_layer_fails",
     {{"device/read_out.cpp",
       "#include \"device/read_out.h\"\n\n#include \"image/memory_image.h\"\n"}},
     1,
     "",
     "device/read_out.cpp:3: includes \"image/memory_image.h\", which is not below device/\n1" +
         UP_A_LAYER},
    {"port_seam_including_its_linux_backend_fails",
     {{"port/access_pacer.cpp", "#include \"port_linux/host.h\"\n"}},
     1,
     "",
     "port/access_pacer.cpp:1: includes \"port_linux/host.h\", which is not below port/\n1" +
         UP_A_LAYER},
    {"unit_beside_the_stack_included_by_a_layer_fails",
     {{"ui/menu.cpp", "#include \"sim/bench.h\"\n"}},
     1,
     "",
     "ui/menu.cpp:1: includes \"sim/bench.h\", which is not below ui/\n1" + UP_A_LAYER},
    {"unit_beside_the_stack_including_above_its_layer_fails",
     {{"conv/main.cpp", "#include \"ui/menu.h\"\n"},
      {"sim/bench.cpp", "#include \"link/link.h\"\n"}},
     1,
     "",
     "conv/main.cpp:1: includes \"ui/menu.h\", which is not below conv/\n"
     "sim/bench.cpp:1: includes \"link/link.h\", which is not below sim/\n2" +
         UP_A_LAYER},
    {"library_linking_up_a_layer_or_beside_the_stack_fails",
     {{"device/CMakeLists.txt",
       "add_library(lptprog_device STATIC read_out.cpp)\n"
       "target_link_libraries(lptprog_device PUBLIC\n    lptprog_image)\n"},
      {"image/CMakeLists.txt", "add_library(lptprog_image STATIC rom_file.cpp)\n"},
      {"sim/CMakeLists.txt", "add_library(lptprog_sim STATIC bench.cpp)\n"},
      {"ui/CMakeLists.txt",
       "add_library(lptprog_ui STATIC menu.cpp)\n"
       "target_link_libraries(lptprog_ui PUBLIC lptprog_image lptprog_sim)\n"}},
     1,
     "",
     "device/CMakeLists.txt: lptprog_device links lptprog_image, which is not below device/\n"
     "ui/CMakeLists.txt: lptprog_ui links lptprog_sim, which is not below ui/\n"
     "2 link(s) point up a layer; the order is: " +
         LAYERS + "\n"},
    {"test_header_in_the_product_fails",
     {{"link/cable.cpp", "#include \"tests/fake_host.h\"\n"}},
     1,
     "",
     "link/cable.cpp:1: includes \"tests/fake_host.h\", which is not below link/\n1" + UP_A_LAYER},
    {"source_in_an_unknown_folder_fails",
     {{"tools/generate.cpp", "#include \"ui/menu.h\"\n"}, {"ui/menu.cpp", ""}},
     1,
     "",
     "tools/generate.cpp: tools/ is not a known folder; give it its place in .ci/check-layers\n"
     "1 source(s) in no known folder: " +
         LAYERS + ", beside them sim:port conv:image, above them tests fuzz benchmarks\n"},
};

class CheckLayers : public ::testing::TestWithParam<TreeCase> {};

TEST_P(CheckLayers, passes_or_names_each_fault)
{
    const TreeCase& c = GetParam();
    const test::ScratchFolder tree;
    std::filesystem::create_directory(tree.file(".ci"));
    std::filesystem::copy_file(std::string(LPTPROG_SOURCE_DIR) + "/.ci/check-layers",
                               tree.file(".ci/check-layers"));
    std::vector<std::string> args = {tree.file(".ci/check-layers")};
    for (const auto& [path, text] : c.sources) {
        std::filesystem::create_directories(std::filesystem::path(tree.file(path)).parent_path());
        test::write_file(tree.file(path), text);
        args.push_back(path);
    }

    const test::RunResult result = test::run_program("/bin/bash", args);

    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Trees, CheckLayers, ::testing::ValuesIn(tree_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
