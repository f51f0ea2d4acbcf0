// What each program links, as the build links it: lptprog-conv never touches a port, so neither
// the link nor a port library nor anything above the files may be on its link line, the
// deliverables never link the bench, and only they link libftdi1, for the FTDI cable. Read from the
// link statements of build.ninja, which hold every library the programs link, the ones they reach
// through others too.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/run_program.h"

namespace lptprog {
namespace {

struct LinkCase {
    const char* name;
    // The program's file name, which ends the output path of its link statement.
    const char* program;
    // Libraries that must be linked: the check reads the right statement.
    std::vector<std::string> linked;
    std::vector<std::string> not_linked;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

const LinkCase link_cases[] = {
    {"converter_links_the_files_and_nothing_that_reaches_the_chip",
     "lptprog-conv",
     {"liblptprog_conv.a", "liblptprog_image.a", "liblptprog_parts.a", "liblptprog_process.a"},
     {"liblptprog_link.a", "liblptprog_port", "liblptprog_device.a", "liblptprog_burn.a",
      "liblptprog_ui.a", "liblptprog_sim.a", "libftdi1"}},
    {"programmer_links_its_port_and_libftdi1_and_not_the_bench",
     "lptprog",
     {"liblptprog_ui.a", "liblptprog_burn.a", "liblptprog_link.a", "liblptprog_port_linux.a",
      "liblptprog_system_devices.a", "libftdi1"},
     {"liblptprog_sim.a"}},
    {"eeprom_programmer_links_its_port_and_libftdi1_and_not_the_bench",
     "lptprog-ee",
     {"liblptprog_ui.a", "liblptprog_burn.a", "liblptprog_link.a", "liblptprog_port_linux.a",
      "liblptprog_system_devices.a", "libftdi1"},
     {"liblptprog_sim.a"}},
    {"bench_programmer_links_neither_the_host_ports_nor_libftdi1",
     "lptprog-sim",
     {"liblptprog_ui.a", "liblptprog_sim.a"},
     {"liblptprog_port_linux.a", "liblptprog_system_devices.a", "libftdi1"}},
};

// The statement that links program: its first line ("build conv/lptprog-conv: CXX_EXECUTABLE_
// LINKER... | conv/liblptprog_conv.a ...") and its indented variables (LINK_LIBRARIES = ...).
std::string link_statement(const std::string& ninja, const std::string& program)
{
    std::istringstream lines(ninja);
    std::string statement;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (inside) {
            if (line.rfind("  ", 0) != 0) break;
            statement += line + "\n";
            continue;
        }
        const std::string::size_type colon = line.find(": CXX_EXECUTABLE_LINKER");
        if (line.rfind("build ", 0) != 0 || colon == std::string::npos) continue;
        const std::string output = line.substr(6, colon - 6);
        if (output == program || (output.size() > program.size() &&
                                  output.compare(output.size() - program.size() - 1,
                                                 std::string::npos, "/" + program) == 0)) {
            statement = line + "\n";
            inside = true;
        }
    }
    return statement;
}

class ProgramLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ProgramLinks, holds_only_the_layers_the_program_uses)
{
    const LinkCase& c = GetParam();
    const std::string statement = link_statement(test::read_file(LPTPROG_BUILD_NINJA), c.program);
    ASSERT_FALSE(statement.empty()) << "no link statement of " << c.program;
    for (const std::string& library : c.linked) {
        EXPECT_NE(statement.find(library), std::string::npos) << library << "\n" << statement;
    }
    for (const std::string& library : c.not_linked) {
        EXPECT_EQ(statement.find(library), std::string::npos) << library << "\n" << statement;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramLinks, ::testing::ValuesIn(link_cases), test::CaseName());

}  // namespace
}  // namespace lptprog
