#include "device/device_codes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/chip_on_bench.h"
#include "ui/rows/device_rows.h"

namespace lptprog {
namespace {

using Events = std::vector<std::string>;
const Events ENTER_PROGRAMMING_MODE = {"write 00",    "delay 20",    "write 01",    "delay 20",
                                       "write 00",    "delay 20",    "ac 53 00 00", "delay 4",
                                       "30 00 00 00", "30 00 01 00", "30 00 02 00"};
const Events READ_CODES = {"30 00 00 00", "delay 4",     "30 00 01 00",
                           "delay 4",     "30 00 02 00", "delay 4"};
const std::string CODES_LINE = "Device codes: 1e 93 01\n";

Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct CodesCase {
    const char* behaviour;
    bool in_programming_mode;  // as the menu always is
    void (*run)(Program& program);
    std::string out;
    Events events;
};

void PrintTo(const CodesCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

const CodesCase codes_cases[] = {
    {"show_device_codes_reads_three_bytes", true,
     [](Program& program) { show_device_codes(program.link, program.part()); }, CODES_LINE,
     READ_CODES},
    {"menu_row_does_not_enter_programming_mode_again", true, command_device_codes, CODES_LINE,
     READ_CODES},
    {"option_enters_programming_mode_first", false,
     [](Program& program) { option_device_codes(program, "-dd", nullptr); }, CODES_LINE,
     ENTER_PROGRAMMING_MODE + READ_CODES},
    {"option_twice_enters_programming_mode_once", false,
     [](Program& program) {
         option_device_codes(program, "-dd", nullptr);
         option_device_codes(program, "-dd", nullptr);
     },
     CODES_LINE + CODES_LINE, ENTER_PROGRAMMING_MODE + READ_CODES + READ_CODES},
};

class DeviceCodes : public test::ChipOnBench, public ::testing::WithParamInterface<CodesCase> {};

TEST_P(DeviceCodes, line_and_instructions)
{
    const CodesCase& c = GetParam();
    if (c.in_programming_mode) enter_programming_mode();
    testing::internal::CaptureStdout();
    c.run(program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(events(), c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceCodes, ::testing::ValuesIn(codes_cases),
                         [](const auto& test_case) {
                             return std::string(test_case.param.behaviour);
                         });

}  // namespace
}  // namespace lptprog
