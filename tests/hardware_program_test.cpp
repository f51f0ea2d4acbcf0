// The whole program for real hardware, started as its main starts it, on a fake host whose ppdev
// driver has the cable and a target behind it: the waits hold up however fast the port is
// reached, a port that fails in the middle of a burn is named once with its reason, a loaded
// printer driver does not stop it, a card beside an onboard port is reached
// through its variable, and the operator is told about the ports that were not searched. The
// same on a board's GPIO chip with the target on its lines: whole programs byte-exact, the
// line the exit handler leaves RESET at, and every reason the lines could not be had. A chip out
// of step brought back by each cable's own way between the attempts. And every part of the
// programmer's table behind every cable through the cases that lptprog-sim runs on the bench.
#include <gtest/gtest.h>

#include <linux/major.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "device/part.h"
#include "port_policy/privileges.h"
#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/cables_on_fake_host.h"
#include "tests/case_name.h"
#include "tests/chip_at_exit.h"
#include "tests/fake_cable.h"
#include "tests/fake_ftdi.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/fake_spidev.h"
#include "tests/hardware_start.h"
#include "tests/part_cases.h"
#include "tests/part_images.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::chip_at_exit;
using test::chip_file_at_exit;
using test::save_chip_at_exit;

using test::CableKind;
using test::CableOnFakeHost;
using test::CableOnFakePort;
using test::FakeFtdi;
using test::FakeGpioChip;
using test::FakeHost;
using test::FakeSpidev;
using test::FOUND_FTDI;
using test::FOUND_GPIO;
using test::FOUND_SPI;
using test::FT232R;
using test::ft232r;
using test::NO_CABLE;
using test::PartCase;
using test::PartRun;
using test::PI_SPI;
using test::PI_SPI_PINS;
using test::programmer_parts;

// Runs the whole program end to end inside gtest death tests, each case first building a fake
// host: parallel ports, a GPIO chip, an spidev device or FTDI adapters, with a simulated target on
// the cable's pins. The program is then started as its main starts it, with the case's arguments
// and environment variables. ProgramCase is a chained builder that sets what the host is given and
// what the run must end with: stdout, stderr, exit status, saved file, edge log and the level
// RESET is left at. HardwareProgram's one test turns a case into FakeHost state before the fork,
// so the child sees it. StartingUser plays the process credentials, and dropping root makes every
// later device open fail. PartOnCable runs each programmer part through burn, menu and lock cases
// on four cable kinds, carrying the chip from one child to the next through a chip file saved at
// exit.
constexpr uid_t USER = 1000;
constexpr gid_t GROUP = 1000;

// Who starts the program: its user, or a set-user-ID root copy of it. Once root is given up the
// device files cannot be opened any more and root cannot be taken back.
class StartingUser final : public Credentials {
public:
    // `lent_` starts true only for a set-user-ID start, and it is the only state that changes.
    // `host_` is held by reference, so the open errors written at the drop land in the same
    // FakeHost the program reads.
    StartingUser(FakeHost& host, bool set_user_id_root) : host_(host), lent_(set_user_id_root) {}

    // Reports root as still lent until `set_uids` has been called once on a privileged start;
    // after that it stays false.
    bool privileged_start() override { return lent_; }
    ProcessIds ids() override
    {
        // The real IDs are always USER and GROUP; the effective and saved user ID are 0 only while
        // root is lent. Before the drop of a set-user-ID start this gives {1000, 0, 0, 1000, 1000,
        // 1000}; on a plain start, {1000, 1000, 1000, 1000, 1000, 1000}.
        const uid_t effective = lent_ ? 0 : USER;
        return {USER, effective, effective, GROUP, GROUP, GROUP};
    }
    int set_uids(uid_t, uid_t effective, uid_t) override
    {
        // Without root the only change that succeeds is to USER itself, and any other effective ID
        // gets -EPERM. A program that tries to take root back therefore fails the way the kernel
        // would make it fail.
        if (!lent_) return effective == USER ? 0 : -EPERM;
        // The drop happens once: from here every port the host knows at this moment, gpiochip0 and
        // spidev0.0 refuse to open with EACCES. Only descriptors opened before the drop keep
        // working, which is what the set-user-ID cases rely on.
        lent_ = false;
        for (const auto& [number, port] : host_.parports) {
            host_.open_error["/dev/parport" + std::to_string(number)] = EACCES;
        }
        host_.open_error["/dev/gpiochip0"] = EACCES;
        host_.open_error["/dev/spidev0.0"] = EACCES;
        return 0;
    }
    // Group changes and clearing capabilities always succeed, and no capabilities are ever
    // reported held, so these calls never stop the program's start.
    int set_gids(gid_t, gid_t, gid_t) override { return 0; }
    int clear_capabilities() override { return 0; }
    bool has_capabilities() override { return false; }

private:
    // Must outlive this object; it is built inside the death test's child and refers to the
    // fixture's host copied into that child.
    FakeHost& host_;
    bool lent_;
};

// A port the kernel lists as /dev/parport<number>, with `base` as its I/O base address. The number
// is the ppdev minor, while the program names ports LPT0 to LPT2 by base, so 0xD010 as parport0 is
// still found as LPT0 only by its number.
struct KernelPort {
    int number;
    unsigned base;
};

// One end-to-end case: its fields say what the fake host holds and what the run must end with.
// Each setter assigns through the comma operator and returns *this, so a case reads as one chain.
struct ProgramCase {
    explicit ProgramCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    std::vector<KernelPort> kernel_ports;
    // Index into the host's ports whose wiring gets the parallel cable; used only when the case
    // sets neither a GPIO chip nor an FTDI adapter.
    int cable_parport = 0;
    // `printer_driver` marks every port of the case as having the printer driver loaded.
    // `printing` also gives each port a 50 ms print job, and `signal_in_claim` is the signal the
    // host delivers while the program claims a port.
    bool printer_driver = false;
    bool printing = false;
    int signal_in_claim = 0;
    bool set_user_id_root = false;
    // Character devices other than the ports': path as logged, major and minor number.
    std::vector<std::tuple<std::string, unsigned, unsigned>> device_files;
    // Environment variables for the program; each value passes through `with_dev`, so {dev} and
    // {dir} become the fake host's paths.
    std::map<std::string, std::string> variables;
    // Arguments after "lptprog"; the names p.rom and out.rom are replaced by files in the scratch
    // folder.
    std::vector<std::string> args;
    // Expected stdout and stderr, which may hold {dev} and {dir}, and the exit status.
    std::string out;
    std::string err;
    int status = 0;
    // The board's GPIO chip (gpiochip0) with the target on its lines, and what stands in the way.
    bool gpio_chip = false;
    // Lines already requested by another consumer, keyed by line number, with the consumer name
    // the program must quote.
    std::map<std::uint32_t, std::string> held_lines;
    // Errno that opening /dev/gpiochip0 fails with; 0 leaves the open to the fake chip.
    int chip_open_error = 0;
    // The board's spidev0.0 on the same target, RESET on the chip's line 25, and what stands in
    // its way.
    bool spidev = false;
    // The SPI variable is set but no spidev device is made, so its open finds no file.
    bool spidev_missing = false;
    int spidev_open_error = 0;
    std::uint32_t controller_min_speed_hz = 0;
    // ioctl requests the host refuses, with the errno each fails with.
    std::map<unsigned long, int> refused_requests;
    std::uint64_t spidev_removed_after_messages = 0;
    // `signal_at` is sent once the host's clock has run `signal_at_ns` nanoseconds; the stop cases
    // use 360 ms, which lands inside the burn.
    int signal_at = 0;
    std::uint64_t signal_at_ns = 0;
    // The parallel port is lost after this many data-register writes; the burn case uses 1500,
    // which falls at word 1.
    std::uint64_t claim_lost_after_data_writes = 0;
    // FTDI adapters on the bus, the target on the pins of `ftdi_wiring`, and when one is
    // unplugged.
    std::vector<FakeFtdi::Adapter> ftdi_adapters;
    // Whether the case uses an FTDI adapter; it picks `gpio_target` as the pins and keeps the
    // parallel cable off every port.
    bool ftdi = false;
    FakeFtdi::Wiring ftdi_wiring;
    std::uint64_t ftdi_unplugged_after_writes = 0;
    // The first rising SCK edges that do not reach the chip.
    int sck_rises_missed = 0;
    // Expected: the file out.rom, the level RESET is left at before the lines go back, and the
    // edges that reached the chip (TargetOnPins::edge_log).
    std::optional<std::string> saved;
    std::optional<bool> reset_high_at_end;
    std::optional<std::string> edges;

    // Replaces the whole list, so a case calls `ports` once with all of its ports.
    ProgramCase& ports(std::vector<KernelPort> value) { return kernel_ports = value, *this; }
    ProgramCase& cable_on(int parport) { return cable_parport = parport, *this; }
    ProgramCase& lp_loaded() { return printer_driver = true, *this; }
    // Loads the printer driver, keeps each port busy printing, and delivers `signal` while the
    // program waits to claim a port. The case then checks that the wait ends with 128 plus the
    // signal.
    ProgramCase& lp_printing_until(int signal)
    {
        return printer_driver = printing = true, signal_in_claim = signal, *this;
    }
    ProgramCase& started_set_user_id_root() { return set_user_id_root = true, *this; }
    ProgramCase& device_file(const std::string& path, unsigned major, unsigned minor)
    {
        return device_files.emplace_back(path, major, minor), *this;
    }
    ProgramCase& set(const std::string& variable, const std::string& path)
    {
        return variables[variable] = path, *this;
    }
    // `variable` is the text of LPTPROG_GPIO, which names the chip and the lines of reset, sck,
    // mosi and miso.
    ProgramCase& on_gpio_chip(const std::string& variable)
    {
        return gpio_chip = true, variables["LPTPROG_GPIO"] = variable, *this;
    }
    ProgramCase& line_held(std::uint32_t line, const std::string& consumer)
    {
        return held_lines[line] = consumer, *this;
    }
    ProgramCase& chip_refuses_open(int error) { return chip_open_error = error, *this; }
    // Also sets `gpio_chip`, because RESET of the SPI cable is a line of gpiochip0 beside the SPI
    // device. A spidev case therefore also gets a FakeGpioChip, with its held lines and open
    // error.
    ProgramCase& on_spidev(const std::string& variable)
    {
        return gpio_chip = spidev = true, variables["LPTPROG_SPI"] = variable, *this;
    }
    // Sets LPTPROG_FTDI and the adapters on the fake bus; an empty list means no adapter answers.
    ProgramCase& on_ftdi(const std::string& variable, std::vector<FakeFtdi::Adapter> adapters)
    {
        return ftdi = true, variables["LPTPROG_FTDI"] = variable, ftdi_adapters = adapters, *this;
    }
    ProgramCase& ftdi_wired(FakeFtdi::Wiring value) { return ftdi_wiring = value, *this; }
    ProgramCase& ftdi_unplugged_after(std::uint64_t writes)
    {
        return ftdi_unplugged_after_writes = writes, *this;
    }
    ProgramCase& without_spidev() { return spidev_missing = true, *this; }
    ProgramCase& spidev_refuses_open(int error) { return spidev_open_error = error, *this; }
    ProgramCase& controller_slowest(std::uint32_t hz)
    {
        return controller_min_speed_hz = hz, *this;
    }
    ProgramCase& kernel_refuses(unsigned long request, int error)
    {
        return refused_requests[request] = error, *this;
    }
    ProgramCase& spidev_removed_after(std::uint64_t messages)
    {
        return spidev_removed_after_messages = messages, *this;
    }
    ProgramCase& signal_after_ns(int signal, std::uint64_t ns)
    {
        return signal_at = signal, signal_at_ns = ns, *this;
    }
    ProgramCase& claim_lost_after(std::uint64_t data_writes)
    {
        return claim_lost_after_data_writes = data_writes, *this;
    }
    // The target ignores its first `count` rising SCK edges, which puts it a bit behind the
    // programmer's bytes.
    ProgramCase& chip_misses_sck_rises(int count) { return sck_rises_missed = count, *this; }
    ProgramCase& chip_sees(std::string edge_text) { return edges = std::move(edge_text), *this; }
    ProgramCase& run(std::vector<std::string> arguments) { return args = arguments, *this; }
    ProgramCase& saves(std::string contents) { return saved = std::move(contents), *this; }
    ProgramCase& leaves_reset(bool high) { return reset_high_at_end = high, *this; }
    // `exit_status` is what the death test's child must end with; stdout and stderr are compared
    // as whole files.
    ProgramCase& ends(std::string stdout_text, std::string stderr_text, int exit_status)
    {
        return out = std::move(stdout_text), err = std::move(stderr_text), status = exit_status,
               *this;
    }
};

// gtest prints a failing case by its name alone rather than dumping the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

// Members are built in declaration order for each test: `dir` before `log` and `host`, which take
// its paths, and `host` and `gpio_target` before `ftdi`, which refers to both.
class HardwareProgram : public ::testing::TestWithParam<ProgramCase> {
protected:
    // Turns the placeholders {dev} and {dir} of a case's text into the fake host's device folder
    // and the scratch folder.
    std::string with_dev(const std::string& text) const
    {
        return test::with_paths(text, host.paths.dev, dir.path());
    }

    test::ScratchFolder dir;
    test::CallLog log{dir.file("calls")};
    // Logged only where a case looks at the calls: a file write each is slow.
    FakeHost host{dir.path(), GetParam().reset_high_at_end ? &log : nullptr};
    CableOnFakePort cable;
    // The target for GPIO, SPI and FTDI cases; parallel cases use the pins behind `cable` instead.
    test::TargetOnPins gpio_target;
    // Emplaced only when the case asks for it, so on other cases the device files do not exist at
    // all.
    std::optional<FakeGpioChip> gpio_chip;
    std::optional<FakeSpidev> spidev;
    FakeFtdi ftdi{host, &gpio_target};
};

// All fake state is set up in the parent before EXPECT_EXIT forks, so the child inherits it; the
// parent then reads the files the child left.
TEST_P(HardwareProgram, runs_as_main_starts_it)
{
    const ProgramCase& run = GetParam();
    for (const KernelPort& port : run.kernel_ports) {
        // Every port gets the same printer settings; a print job lasts 50 ms on the host's clock.
        FakeHost::Parport& parport = host.add_port(port.number, port.base);
        parport.printer_driver = run.printer_driver;
        if (run.printing) parport.print_job_ns = 50'000'000;
    }
    for (const auto& [path, major, minor] : run.device_files) {
        host.add_device_file(path, major, minor);
    }
    // The parallel cable goes on the port numbered `cable_parport`, which must be one of the
    // case's ports.
    if (!run.gpio_chip && !run.ftdi) host.parports.at(run.cable_parport).wiring = &cable;
    test::TargetOnPins& pins = run.gpio_chip || run.ftdi ? gpio_target : cable.pins();
    // Both knobs go to whichever pins carry the target. The edge log is only written when a case
    // expects edges, since each edge would otherwise cost a file write.
    pins.sck_rises_missed = run.sck_rises_missed;
    if (run.edges) pins.edge_log = dir.file("edges");
    if (run.gpio_chip) {
        gpio_chip.emplace(host, 0, &gpio_target);
        for (const auto& [line, consumer] : run.held_lines) gpio_chip->hold(line, consumer);
        // Set after the chip is made, so the open itself fails and the program must give errno as
        // the reason.
        if (run.chip_open_error != 0) host.open_error["/dev/gpiochip0"] = run.chip_open_error;
    }
    // A missing spidev still keeps the GPIO chip, so the failure is the device's own open.
    if (run.spidev && !run.spidev_missing) {
        spidev.emplace(host, 0, 0, &gpio_target);
        spidev->min_speed_hz = run.controller_min_speed_hz;
        spidev->removed_after_messages = run.spidev_removed_after_messages;
        if (run.spidev_open_error != 0) host.open_error["/dev/spidev0.0"] = run.spidev_open_error;
    }
    for (const auto& [request, error] : run.refused_requests) host.ioctl_error[request] = error;
    // Always set, even for cases without an FTDI adapter: an empty list leaves the bus with no
    // adapter to find.
    ftdi.adapters = run.ftdi_adapters;
    ftdi.wiring = run.ftdi_wiring;
    ftdi.unplugged_after_writes = run.ftdi_unplugged_after_writes;
    // The close log lets the parent see, after the child has gone, when the adapter was closed and
    // where RESET was then.
    ftdi.close_log = dir.file("ftdi closes");
    host.signal_in_claim = run.signal_in_claim;
    host.signal_at = run.signal_at;
    host.signal_at_ns = run.signal_at_ns;
    host.claim_lost_after_data_writes = run.claim_lost_after_data_writes;
    // 0.1 us an ioctl: far faster than the ISA bus that the delay counts were made for.
    host.ioctl_ns = 100;
    // Values are expanded before the child starts, so a variable can name a fake device such as
    // {dev}/parport1.
    for (const auto& [name, value] : run.variables) {
        host.variables[name] = with_dev(value);
    }
    // Four words at addresses 0 to 3 in CRLF lines; 7fff and ff7f hold the 0xff and 0x7f bytes
    // that are read back after a wait rather than polled.
    test::write_file(dir.file("p.rom"),
                     "000000:7fff\r\n000001:1234\r\n000002:ff7f\r\n000003:abcd\r\n");
    std::vector<std::string> args = {"lptprog"};
    for (const std::string& arg : run.args) {
        // Only exact arguments are mapped, so "-lp" stays an option while "p.rom" becomes the
        // scratch file.
        args.push_back(arg == "p.rom" || arg == "out.rom" ? dir.file(arg) : arg);
    }
    const std::string out_path = dir.file("stdout");
    const std::string err_path = dir.file("stderr");

    // The block runs in a forked child that must exit with `run.status`; "" accepts any death-test
    // stderr, since the program writes its own to `err_path`. StartingUser is built inside the
    // child, so the open errors of a drop change only the child's host.
    EXPECT_EXIT(
        {
            StartingUser user(host, run.set_user_id_root);
            test::start_on_fake_host(host, user, args, out_path, err_path, &ftdi);
        },
        ::testing::ExitedWithCode(run.status), "");
    // Placeholders in the expected text are expanded the same way as the variables were.
    EXPECT_EQ(test::read_file(out_path), with_dev(run.out));
    EXPECT_EQ(test::read_file(err_path), with_dev(run.err));
    if (run.saved) {
        EXPECT_EQ(test::read_file(dir.file("out.rom")), *run.saved);
    }
    if (run.edges) {
        EXPECT_EQ(test::read_file(dir.file("edges")), *run.edges);
    }
    // On an FTDI case the level comes from the close log; on others it comes from the calls the
    // child logged.
    if (run.reset_high_at_end && run.ftdi) {
        // The adapter is closed once, after the exit handler's last RESET.
        EXPECT_EQ(test::read_file(dir.file("ftdi closes")),
                  std::string("close, RESET ") + (*run.reset_high_at_end ? "high" : "low") + "\n");
    } else if (run.reset_high_at_end) {
        // Read from the file, because the child's memory is gone once it has exited.
        const std::vector<std::string> calls = log.lines();
        // The request takes RESET low; each later change of it is a SET_VALUES with bit 0 in
        // its mask, and the child logged them all before it ended.
        bool reset_high = false;
        const std::string set = "GPIO_V2_LINE_SET_VALUES_IOCTL ";
        for (const std::string& call : calls) {
            const std::size_t at = call.find(set);
            if (at == std::string::npos) continue;
            // The value bits follow the request name and the mask is the last field, both hex. For
            // "…SET_VALUES_IOCTL 3 5" bits are 3 and mask 5, so bit 0 is in the mask and RESET is
            // high; for "2 6" bit 0 is not in the mask and RESET keeps its level.
            const unsigned long bits = std::stoul(call.substr(at + set.size()), nullptr, 16);
            const unsigned long mask = std::stoul(call.substr(call.rfind(' ') + 1), nullptr, 16);
            if ((mask & 1) != 0) reset_high = (bits & 1) != 0;
        }
        EXPECT_EQ(reset_high, *run.reset_high_at_end);
        // Then the request goes back to the kernel, and the chip is closed; on the SPI cable the
        // device last, which was opened first.
        const std::vector<std::string> closes =
            run.spidev ? std::vector<std::string>{"close 5", "close 4", "close 3"}
                       : std::vector<std::string>{"close 4", "close 3"};
        // Asserted first so the slice below never starts before `calls.begin()`.
        ASSERT_GE(calls.size(), closes.size());
        EXPECT_EQ(std::vector<std::string>(calls.end() - closes.size(), calls.end()), closes);
    }
}

// The 0xff and 0x7f bytes are not polled: they are read back after a wait that covers the write
// cycle.
const std::string BURN_AND_LIST = "writing Flash memory (0-3)\n.\n\n0000 : 7fff 1234 ff7f abcd\n";
// Loads p.rom into program memory, then lists words 0 to 3.
const std::vector<std::string> LOAD_AND_LIST = {"-lp", "p.rom", "-dp", "0", "3"};
// The lines each missing LPT gives in a failed search; the search runs over LPT0, LPT1 and LPT2 in
// that order.
const std::string NO_PORT_AT_LPT0 = "lptprog: LPT0 (0x3bc): no parallel port at this address\n";
const std::string NO_PORT_AT_LPT2 = "lptprog: LPT2 (0x278): no parallel port at this address\n";
// The cable fails at the first byte of word 1: once, with its reason, then the byte it left
// unconfirmed; the options end there, so nothing is listed.
const std::string BURN_CUT_SHORT = "writing Flash memory (0-3)\n.\n";
// Both the parallel and the SPI failure cases stop here: word 0 was written and the first byte of
// word 1 could not be confirmed.
const std::string WORD_1_UNCONFIRMED =
    "Error! Write to flash memory low byte 0x001 not confirmed: the cable failed\n";
// The port's error appears once with errno text, before the byte it left unconfirmed.
const std::string PORT_FAILED_ONCE =
    "lptprog: LPT1 (I/O base 0x378): {dev}/parport0: Invalid argument\n" + WORD_1_UNCONFIRMED;

// Parallel-port cases: plain burns; a port lost at write 1500; the printer driver loaded, with and
// without a set-user-ID start; and a stop signal during the wait for the printer driver, ending
// 128 plus SIGTERM. A card at 0xD010 is reached through LPTPROG_LPT0 or, alone, as parport0;
// unsearched, it is named with the variable to set. A tty in a variable is refused, and the target
// clock variable is checked.
INSTANTIATE_TEST_SUITE_P(
    , HardwareProgram,
    ::testing::Values(ProgramCase("burns_through_ppdev_with_the_waits_the_chip_needs")
                          .ports({{0, 0x378}})
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("port_failing_in_the_middle_of_a_burn_says_why_once")
                          .ports({{0, 0x378}})
                          .claim_lost_after(1500)
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_CUT_SHORT, PORT_FAILED_ONCE,
                                1),
                      ProgramCase("burns_beside_a_loaded_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_loaded()
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("set_user_id_start_burns_beside_a_loaded_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_loaded()
                          .started_set_user_id_root()
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("stop_signal_ends_the_wait_for_the_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_printing_until(SIGTERM)
                          .run({"-dd"})
                          .ends("", "", 128 + SIGTERM),
                      ProgramCase("card_beside_an_onboard_port_through_its_variable")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .cable_on(1)
                          .set("LPTPROG_LPT0", "{dev}/parport1")
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT0 (I/O base 0xd010)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("card_alone_is_reached_by_its_number")
                          .ports({{0, 0xD010}})
                          .run({"-dd"})
                          .ends("Found LPT0 (I/O base 0xd010)\nDevice codes: 1e 93 01\n", "", 0),
                      ProgramCase("card_beside_an_onboard_port_is_named_when_not_searched")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .cable_on(1)
                          .run(LOAD_AND_LIST)
                          .ends("",
                                NO_CABLE + NO_PORT_AT_LPT0 + NO_PORT_AT_LPT2 +
                                    "lptprog: {dev}/parport1 (0xd010) was not searched: set "
                                    "LPTPROG_LPT0={dev}/parport1 to use it as LPT0\n",
                                1),
                      // Its minor number is that of parport0, which has the cable: taken for a
                      // ppdev device, it would be reached.
                      ProgramCase("serial_port_in_a_variable_is_refused_at_a_set_user_id_start")
                          .ports({{0, 0x378}})
                          .device_file("/dev/tty0", TTY_MAJOR, 0)
                          .started_set_user_id_root()
                          .set("LPTPROG_LPT1", "{dev}/tty0")
                          .run({"-dd"})
                          .ends("",
                                NO_CABLE + NO_PORT_AT_LPT0 +
                                    "lptprog: LPT1 (0x378): LPTPROG_LPT1: bad value "
                                    "\"{dev}/tty0\" (not a ppdev device such as /dev/parport0)\n" +
                                    NO_PORT_AT_LPT2 +
                                    "lptprog: {dev}/parport0 (0x378) was not searched: set "
                                    "LPTPROG_LPT0={dev}/parport0 to use it as LPT0\n",
                                1),
                      ProgramCase("slow_target_clock_stretches_the_burn_and_keeps_its_bytes")
                          .ports({{0, 0x378}})
                          .set("LPTPROG_TARGET_CLOCK", "128k")
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("malformed_target_clock_ends_the_program_before_any_option")
                          .ports({{0, 0x378}})
                          .set("LPTPROG_TARGET_CLOCK", "128kHz")
                          .run({"-dd"})
                          .ends("",
                                "lptprog: LPTPROG_TARGET_CLOCK: bad value \"128kHz\" (not a "
                                "clock in Hz such as 1M, 128k or 3.6864M)\n",
                                1),
                      ProgramCase("bad_variable_makes_its_lpt_unreachable")
                          .ports({{0, 0x378}})
                          .set("LPTPROG_LPT1", "/nonexistent/parport9")
                          .run(LOAD_AND_LIST)
                          .ends("",
                                NO_CABLE + NO_PORT_AT_LPT0 +
                                    "lptprog: LPT1 (0x378): LPTPROG_LPT1: bad value "
                                    "\"/nonexistent/parport9\" (No such file or directory)\n" +
                                    NO_PORT_AT_LPT2 +
                                    "lptprog: {dev}/parport0 (0x378) was not searched: set "
                                    "LPTPROG_LPT0={dev}/parport0 to use it as LPT0\n",
                                1)),
    test::CaseName());

// The burn's progress without a listing, for cases that save rather than list.
const std::string BURNED = "writing Flash memory (0-3)\n.\n";
// The same text as p.rom, so a save of what was burned must give back the loaded file byte for
// byte.
const std::string ROM_FILE = "000000:7fff\r\n000001:1234\r\n000002:ff7f\r\n000003:abcd\r\n";
// A board has no parallel port: the LPTs beside the cable say so when no cable is found, without
// sending the operator to load parallel-port drivers.
const std::string NO_DRIVER = " no parallel port at this address\n";
// Appended to each line error, so the operator can find the chip's own line numbers.
const std::string LINES_HINT =
    " (gpioinfo gpiochip0, from the gpiod package, lists its lines: the numbers are the chip's "
    "line numbers, not the header's pin numbers)\n";

// GPIO-chip cases: a burn, a save and device codes; -en leaving RESET high and others leaving it
// low, also when a stop signal lands in the burn. ",lpt=2" puts the cable on LPT2. Each reason the
// lines cannot be had becomes the reason for no cable, and a malformed variable ends the program
// before any option runs.
INSTANTIATE_TEST_SUITE_P(
    gpio, HardwareProgram,
    ::testing::Values(
        ProgramCase("device_codes")
            .on_gpio_chip(PI_SPI_PINS)
            .run({"-dd"})
            .ends(FOUND_GPIO + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(false),
        ProgramCase("erase_burn_and_save_byte_exact")
            .on_gpio_chip(PI_SPI_PINS)
            .run({"-ce", "-lp", "p.rom", "-sp", "out.rom"})
            .ends(FOUND_GPIO + "Sending the chip ERASE command\n" + BURNED +
                      "Program memory file {dir}/out.rom written (0-3)\n",
                  "", 0)
            .saves(ROM_FILE),
        ProgramCase("erase_and_burn_then_list")
            .on_gpio_chip(PI_SPI_PINS)
            .run({"-ce", "-lp", "p.rom", "-dp", "0", "3"})
            .ends(FOUND_GPIO + "Sending the chip ERASE command\n" + BURN_AND_LIST, "", 0),
        ProgramCase("run_after_en_releases_reset_last")
            .on_gpio_chip(PI_SPI_PINS)
            .run({"-dd", "-en"})
            .ends(FOUND_GPIO + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(true),
        ProgramCase("cable_as_lpt2_beside_the_search")
            .on_gpio_chip(PI_SPI_PINS + ",lpt=2")
            .run({"-dd"})
            .ends("Found LPT2 (GPIO gpiochip0)\nDevice codes: 1e 93 01\n", "", 0),
        ProgramCase("set_user_id_start_opens_the_chip_before_the_drop")
            .on_gpio_chip(PI_SPI_PINS)
            .started_set_user_id_root()
            .run(LOAD_AND_LIST)
            .ends(FOUND_GPIO + BURN_AND_LIST, "", 0),
        ProgramCase("stop_signal_during_a_burn_still_holds_reset")
            .on_gpio_chip(PI_SPI_PINS)
            .signal_after_ns(SIGTERM, 360'000'000)
            .run({"-ce", "-lp", "p.rom"})
            .ends(FOUND_GPIO + "Sending the chip ERASE command\nwriting Flash memory (0-3)\n.", "",
                  128 + SIGTERM)
            .leaves_reset(false),
        ProgramCase("malformed_variable_ends_the_program_before_any_option")
            .on_gpio_chip("chip=gpiochip0,reset=25,sck=11,mosi=10")
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_GPIO: bad value \"chip=gpiochip0,reset=25,sck=11,mosi=10\" "
                  "(no miso line)\n",
                  1),
        ProgramCase("missing_chip_is_the_reason_for_no_cable")
            .on_gpio_chip("chip=gpiochip3,reset=25,sck=11,mosi=10,miso=9")
            .run({"-dd"})
            .ends("",
                  NO_CABLE + "lptprog: LPT0 (0x3bc):" + NO_DRIVER +
                      "lptprog: LPT1 (0x378): {dev}/gpiochip3: No such file or directory (the "
                      "board has no such GPIO chip: gpiodetect, from the gpiod package, lists the "
                      "board's chips)\n" +
                      "lptprog: LPT2 (0x278):" + NO_DRIVER,
                  1),
        ProgramCase("permission_is_the_reason_for_no_cable")
            .on_gpio_chip(PI_SPI_PINS)
            .chip_refuses_open(EACCES)
            .run({"-lpt1"})
            .ends("",
                  "Can't find the AVR program cable on LPT1!\n"
                  "lptprog: LPT1 (0x378): {dev}/gpiochip0: Permission denied (join the gpio "
                  "group, or give access with a udev rule)\n",
                  1),
        ProgramCase("line_in_use_is_the_reason_for_no_cable")
            .on_gpio_chip(PI_SPI_PINS)
            .line_held(11, "spi0 SCLK")
            .run({"-lpt1"})
            .ends("",
                  "Can't find the AVR program cable on LPT1!\n"
                  "lptprog: LPT1 (0x378): {dev}/gpiochip0: line 11 (sck) is in use by \"spi0 "
                  "SCLK\"" +
                      LINES_HINT,
                  1),
        ProgramCase("line_beyond_the_chip_is_the_reason_for_no_cable")
            .on_gpio_chip("chip=gpiochip0,reset=60,sck=11,mosi=10,miso=9")
            .run({"-lpt1"})
            .ends("",
                  "Can't find the AVR program cable on LPT1!\n"
                  "lptprog: LPT1 (0x378): {dev}/gpiochip0: line 60 (reset) is not on this chip, "
                  "which has lines 0 to 53" +
                      LINES_HINT,
                  1)),
    test::CaseName());

// The failure prefix of every SPI case searched with -lpt1 only.
const std::string NO_SPI_CABLE =
    "Can't find the AVR program cable on LPT1!\nlptprog: LPT1 (SPI "
    "spidev0.0): ";

// spidev cases: the same runs as on the GPIO chip, plus a device removed after 12 messages and
// refusals of rate, word size and mode. Bad LPTPROG_SPI values are checked, and LPTPROG_GPIO and
// LPTPROG_SPI set together end the program before any option runs.
INSTANTIATE_TEST_SUITE_P(
    spi, HardwareProgram,
    ::testing::Values(
        ProgramCase("device_codes")
            .on_spidev(PI_SPI)
            .run({"-dd"})
            .ends(FOUND_SPI + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(false),
        ProgramCase("erase_burn_and_save_byte_exact")
            .on_spidev(PI_SPI)
            .run({"-ce", "-lp", "p.rom", "-sp", "out.rom"})
            .ends(FOUND_SPI + "Sending the chip ERASE command\n" + BURNED +
                      "Program memory file {dir}/out.rom written (0-3)\n",
                  "", 0)
            .saves(ROM_FILE),
        ProgramCase("run_after_en_releases_reset_last")
            .on_spidev(PI_SPI)
            .run({"-dd", "-en"})
            .ends(FOUND_SPI + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(true),
        ProgramCase("cable_as_lpt2_beside_the_search")
            .on_spidev(PI_SPI + ",lpt=2")
            .run({"-dd"})
            .ends("Found LPT2 (SPI spidev0.0)\nDevice codes: 1e 93 01\n", "", 0),
        ProgramCase("set_user_id_start_opens_the_devices_before_the_drop")
            .on_spidev(PI_SPI)
            .started_set_user_id_root()
            .run(LOAD_AND_LIST)
            .ends(FOUND_SPI + BURN_AND_LIST, "", 0),
        ProgramCase("slow_target_clock_lowers_the_rate_and_keeps_the_bytes")
            .on_spidev(PI_SPI)
            .set("LPTPROG_TARGET_CLOCK", "128k")
            .run(LOAD_AND_LIST)
            .ends(FOUND_SPI + BURN_AND_LIST, "", 0),
        ProgramCase("stop_signal_during_a_burn_still_holds_reset")
            .on_spidev(PI_SPI)
            .signal_after_ns(SIGTERM, 360'000'000)
            .run({"-ce", "-lp", "p.rom"})
            .ends(FOUND_SPI + "Sending the chip ERASE command\nwriting Flash memory (0-3)\n.", "",
                  128 + SIGTERM)
            .leaves_reset(false),
        // The device fails at the first read-back: once, with its reason, then the byte it left
        // unconfirmed.
        ProgramCase("device_failing_in_the_middle_of_a_burn_says_why_once")
            .on_spidev(PI_SPI)
            .spidev_removed_after(12)
            .run(LOAD_AND_LIST)
            .ends(FOUND_SPI + BURN_CUT_SHORT,
                  "lptprog: LPT1 (SPI spidev0.0): {dev}/spidev0.0: Cannot send after transport "
                  "endpoint shutdown\n" +
                      WORD_1_UNCONFIRMED,
                  1),
        ProgramCase("missing_device_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .without_spidev()
            .run({"-dd"})
            .ends("",
                  NO_CABLE + "lptprog: LPT0 (0x3bc):" + NO_DRIVER +
                      "lptprog: LPT1 (SPI spidev0.0): {dev}/spidev0.0: No such file or directory "
                      "(SPI is not enabled: dtparam=spi=on in config.txt, or raspi-config's "
                      "interface options, turns it on on a Raspberry Pi)\n" +
                      "lptprog: LPT2 (0x278):" + NO_DRIVER,
                  1),
        ProgramCase("permission_on_the_device_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .spidev_refuses_open(EACCES)
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/spidev0.0: Permission denied (join the spi group, or "
                                 "give access with a udev rule)\n",
                  1),
        ProgramCase("permission_on_the_gpio_chip_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .chip_refuses_open(EACCES)
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/gpiochip0: Permission denied (join the gpio group, or "
                                 "give access with a udev rule)\n",
                  1),
        ProgramCase("reset_line_in_use_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .line_held(25, "spi0 CS0")
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/gpiochip0: line 25 (reset) is in use by \"spi0 CS0\"" +
                      LINES_HINT,
                  1),
        ProgramCase("reset_line_beyond_the_chip_is_the_reason_for_no_cable")
            .on_spidev("device=spidev0.0,chip=gpiochip0,reset=60")
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE +
                      "{dev}/gpiochip0: line 60 (reset) is not on this chip, which has lines 0 to "
                      "53" +
                      LINES_HINT,
                  1),
        // 1 MHz asks for 149970 Hz, below the slowest this controller gives.
        ProgramCase("rate_below_the_controllers_slowest_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .controller_slowest(200'000)
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/spidev0.0: the controller refuses an SCK of 149970 Hz "
                                 "(Invalid argument; it follows the chip's clock, which "
                                 "LPTPROG_TARGET_CLOCK gives)\n",
                  1),
        ProgramCase("word_size_refused_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .kernel_refuses(SPI_IOC_WR_BITS_PER_WORD, EINVAL)
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/spidev0.0: the controller refuses 8 bits per word "
                                 "(Invalid argument)\n",
                  1),
        ProgramCase("mode_refused_is_the_reason_for_no_cable")
            .on_spidev(PI_SPI)
            .kernel_refuses(SPI_IOC_WR_MODE, EINVAL)
            .run({"-lpt1"})
            .ends("",
                  NO_SPI_CABLE + "{dev}/spidev0.0: the controller refuses SPI mode 0 (Invalid "
                                 "argument)\n",
                  1),
        ProgramCase("path_for_a_device_ends_the_program_before_any_option")
            .on_spidev("device=/dev/spidev0.0,chip=gpiochip0,reset=25")
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_SPI: bad value \"device=/dev/spidev0.0,chip=gpiochip0,"
                  "reset=25\" (device: \"/dev/spidev0.0\" is not a name such as spidev0.0)\n",
                  1),
        ProgramCase("missing_reset_ends_the_program_before_any_option")
            .on_spidev("device=spidev0.0,chip=gpiochip0")
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_SPI: bad value \"device=spidev0.0,chip=gpiochip0\" (no "
                  "reset line)\n",
                  1),
        ProgramCase("both_cables_set_end_the_program_before_any_option")
            .on_spidev(PI_SPI)
            .set("LPTPROG_GPIO", PI_SPI_PINS)
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_GPIO and LPTPROG_SPI are both set (the cable is on the GPIO "
                  "lines or on the SPI controller: unset one of them)\n",
                  1)),
    test::CaseName());

// An FT232R whose open fails with `code` and `text`, the negative return and message the program
// turns into a reason.
FakeFtdi::Adapter refusing(int code, const std::string& text)
{
    // Its serial is that of the single adapter in most cases, so only the open failure differs.
    FakeFtdi::Adapter adapter = ft232r("A10K3XQJ");
    adapter.open_code = code;
    adapter.open_text = text;
    return adapter;
}

// An adapter reporting `chip` and USB product ID `product`, with its own serial so it is not
// confused with the FT232R cases.
FakeFtdi::Adapter of_chip(FtdiChip chip, int product)
{
    FakeFtdi::Adapter adapter = ft232r("FT4ZQ1B2");
    adapter.chip = chip;
    adapter.product = product;
    return adapter;
}

// Prefix for -lpt1 searches whose adapter is chosen by vendor and product; a variable naming a
// serial gives its own text instead.
const std::string NO_FTDI_CABLE =
    "Can't find the AVR program cable on LPT1!\nlptprog: LPT1 (FTDI i:0x0403:0x6001): ";
// Closes the permission reasons; each reason opens its parenthesis before this hint.
const std::string UDEV_HINT =
    "install lptprog's udev rule 60-lptprog-ftdi.rules and plug the adapter in again, or join "
    "the plugdev group)\n";
// Added to the adapter's error when it goes away mid-burn.
const std::string ADAPTER_GONE =
    " (the adapter is gone: plug it in again and start over; the chip holds what was written "
    "before)\n";

// FTDI cases: choice by serial, by bus place, by index and by chip, a slower pin clock, a stop
// signal, and an unplug after 12 writes. Each open failure gets its own reason, and two answering
// adapters are listed for the operator. A pin named twice, or two or three cable variables set at
// once, end the program before any option runs.
INSTANTIATE_TEST_SUITE_P(
    ftdi, HardwareProgram,
    ::testing::Values(
        ProgramCase("device_codes")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .run({"-dd"})
            .ends(FOUND_FTDI + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(false),
        ProgramCase("erase_burn_and_save_byte_exact")
            .on_ftdi("device=s:0x0403:0x6001:A10K3XQJ", {ft232r("A50285BI"), ft232r("A10K3XQJ")})
            .run({"-ce", "-lp", "p.rom", "-sp", "out.rom"})
            .ends(FOUND_FTDI + "Sending the chip ERASE command\n" + BURNED +
                      "Program memory file {dir}/out.rom written (0-3)\n",
                  "", 0)
            .saves(ROM_FILE),
        ProgramCase("run_after_en_releases_reset_last")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .run({"-dd", "-en"})
            .ends(FOUND_FTDI + "Device codes: 1e 93 01\n", "", 0)
            .leaves_reset(true),
        ProgramCase("other_pins_on_an_ft232h_by_its_place_on_the_bus_as_lpt2")
            .on_ftdi("device=d:3/7,sck=D5,mosi=D6,miso=D3,reset=D7,lpt=2", {[] {
                         // An FT232H at bus 3, device 7, the place d:3/7 names; `ftdi_wired` gives
                         // the fake the D5, D6, D3 and D7 pins the variable names.
                         FakeFtdi::Adapter adapter = of_chip(FtdiChip::FT232H, 0x6014);
                         adapter.bus = 3;
                         adapter.device = 7;
                         return adapter;
                     }()})
            .ftdi_wired({5, 6, 3, 7})
            .run(LOAD_AND_LIST)
            .ends("Found LPT2 (FTDI FT232H d:3/7)\n" + BURN_AND_LIST, "", 0),
        ProgramCase("index_names_the_second_of_two_ft2232h")
            .on_ftdi("device=i:0x0403:0x6010:1", {of_chip(FtdiChip::FT2232H, 0x6010),
                                                  [] {
                                                      // Two FT2232H with the same product ID; the second
                                                      // differs only by serial, and index 1 must pick it,
                                                      // as the found line shows.
                                                      FakeFtdi::Adapter adapter =
                                                          of_chip(FtdiChip::FT2232H, 0x6010);
                                                      adapter.serial = "FT7XK2P9";
                                                      return adapter;
                                                  }()})
            .run(LOAD_AND_LIST)
            .ends("Found LPT1 (FTDI FT2232H FT7XK2P9)\n" + BURN_AND_LIST, "", 0),
        ProgramCase("slow_target_clock_lowers_the_pin_clock_and_keeps_the_bytes")
            .on_ftdi("device=i:0x0403:0x6015", {of_chip(FtdiChip::FT_X, 0x6015)})
            .set("LPTPROG_TARGET_CLOCK", "128k")
            .run(LOAD_AND_LIST)
            .ends("Found LPT1 (FTDI FT-X FT4ZQ1B2)\n" + BURN_AND_LIST, "", 0),
        ProgramCase("stop_signal_during_a_burn_still_holds_reset")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .signal_after_ns(SIGTERM, 360'000'000)
            .run({"-ce", "-lp", "p.rom"})
            .ends(FOUND_FTDI + "Sending the chip ERASE command\nwriting Flash memory (0-3)\n", "",
                  128 + SIGTERM)
            .leaves_reset(false),
        // Unplugged after the twelfth write: the read of its samples fails.
        ProgramCase("adapter_unplugged_in_the_middle_of_a_burn_says_why_once")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .ftdi_unplugged_after(12)
            .run(LOAD_AND_LIST)
            .ends(FOUND_FTDI + BURN_CUT_SHORT,
                  "lptprog: LPT1 (FTDI FT232R A10K3XQJ): usb bulk read failed" + ADAPTER_GONE +
                      WORD_1_UNCONFIRMED,
                  1),
        ProgramCase("no_adapter_is_the_reason_for_no_cable")
            .on_ftdi(FT232R, {})
            .run({"-dd"})
            .ends("",
                  NO_CABLE + "lptprog: LPT0 (0x3bc):" + NO_DRIVER +
                      "lptprog: LPT1 (FTDI i:0x0403:0x6001): device not found (is the adapter "
                      "plugged in? lsusb lists FTDI's as 0403:6001 for an FT232R, 0403:6015 for "
                      "an FT-X, 0403:6014 for an FT232H, 0403:6010 for an FT2232H)\n" +
                      "lptprog: LPT2 (0x278):" + NO_DRIVER,
                  1),
        ProgramCase("permission_on_the_listing_is_the_reason_for_no_cable")
            .on_ftdi(FT232R, {refusing(-4, "usb_open() failed")})
            .run({"-lpt1"})
            .ends("",
                  NO_FTDI_CABLE +
                      "libusb_open() failed (no permission on the USB device: " + UDEV_HINT,
                  1),
        ProgramCase("permission_on_the_adapter_is_the_reason_for_no_cable")
            .on_ftdi("device=s:0x0403:0x6001:A10K3XQJ", {refusing(-4, "usb_open() failed")})
            .run({"-lpt1"})
            .ends("",
                  "Can't find the AVR program cable on LPT1!\nlptprog: LPT1 (FTDI "
                  "s:0x0403:0x6001:A10K3XQJ): usb_open() failed (no permission on the USB "
                  "device: " +
                      UDEV_HINT,
                  1),
        ProgramCase("serial_driver_that_cannot_be_detached_is_the_reason_for_no_cable")
            .on_ftdi(FT232R, {refusing(-5,
                                       "unable to claim usb device. Make sure the default "
                                       "FTDI driver is not in use")})
            .run({"-lpt1"})
            .ends("",
                  NO_FTDI_CABLE +
                      "unable to claim usb device. Make sure the default FTDI driver is not in "
                      "use (the kernel's serial driver ftdi_sio holds the adapter and libftdi1 "
                      "could not detach it: close what has its /dev/ttyUSB device open, or unload "
                      "the driver with rmmod ftdi_sio)\n",
                  1),
        ProgramCase("detach_refused_is_the_reason_for_no_cable")
            .on_ftdi(FT232R, {refusing(-8, "inappropriate permissions on device!")})
            .run({"-lpt1"})
            .ends("",
                  NO_FTDI_CABLE +
                      "inappropriate permissions on device! (the kernel's serial driver ftdi_sio "
                      "holds the adapter and this user may not detach it: " +
                      UDEV_HINT,
                  1),
        ProgramCase("several_adapters_are_listed_for_the_operator_to_name_one")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ"), ft232r("A50285BI")})
            .run({"-lpt1"})
            .ends("",
                  NO_FTDI_CABLE +
                      "2 adapters answer to i:0x0403:0x6001: FT232R A10K3XQJ, FT232R A50285BI "
                      "(name one in LPTPROG_FTDI: device=s:0x0403:0x6001:SERIAL)\n",
                  1),
        ProgramCase("chip_without_this_bit_bang_mode_is_the_reason_for_no_cable")
            .on_ftdi(FT232R, {of_chip(FtdiChip::OTHER, 0x6001)})
            .run({"-lpt1"})
            .ends("",
                  NO_FTDI_CABLE +
                      "not an FT232R, FT-X, FT232H or FT2232H, the chips whose bit-bang mode this "
                      "cable drives\n",
                  1),
        ProgramCase("pin_named_twice_ends_the_program_before_any_option")
            .on_ftdi(FT232R + ",miso=D3", {ft232r("A10K3XQJ")})
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_FTDI: bad value \"device=i:0x0403:0x6001,miso=D3\" (D3 is "
                  "both miso and reset)\n",
                  1),
        ProgramCase("ftdi_and_gpio_set_end_the_program_before_any_option")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .set("LPTPROG_GPIO", PI_SPI_PINS)
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_GPIO and LPTPROG_FTDI are both set (the cable is on the GPIO "
                  "lines or on the FTDI adapter: unset one of them)\n",
                  1),
        ProgramCase("ftdi_and_spi_set_end_the_program_before_any_option")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .set("LPTPROG_SPI", PI_SPI)
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_SPI and LPTPROG_FTDI are both set (the cable is on the SPI "
                  "controller or on the FTDI adapter: unset one of them)\n",
                  1),
        ProgramCase("three_cables_set_are_all_named")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .set("LPTPROG_SPI", PI_SPI)
            .set("LPTPROG_GPIO", PI_SPI_PINS)
            .run({"-dd"})
            .ends("",
                  "lptprog: LPTPROG_GPIO, LPTPROG_SPI and LPTPROG_FTDI are all set (the cable is "
                  "on the GPIO lines, on the SPI controller or on the FTDI adapter: unset all but "
                  "one of them)\n",
                  1)),
    test::CaseName());

// A chip that missed the first rising SCK edge is a bit behind the programmer's bytes: it does
// not echo the first Programming Enable, nor answer the codes read after it, and each cable's own
// way of bringing it back into step between the attempts lets the second one in. The trace shows
// what the program got at each attempt; the edges the chip took show what the cable sent between
// them.

// The bits of `bytes` as the edge log shows them, most significant first.
std::string sck_bits(std::initializer_list<unsigned> bytes)
{
    // Eight characters per byte, most significant bit first: 0xac gives "10101100" and 0x53 gives
    // "01010011".
    std::string bits;
    for (const unsigned byte : bytes) {
        for (unsigned mask = 0x80; mask != 0; mask >>= 1) bits += (byte & mask) != 0 ? '1' : '0';
    }
    return bits;
}

// The 32 bits of one Programming Enable, ac 53 00 00.
const std::string ENABLE_BITS = sck_bits({0xac, 0x53, 0x00, 0x00});
// Three signature reads, 30 00 addr 00 for addresses 0, 1 and 2.
const std::string CODES_BITS =
    sck_bits({0x30, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x30, 0x00, 0x02, 0x00});
// In the edge log: SCK pulsed with MOSI low, and RESET pulsed.
const std::string EXTRA_SCK_PULSE = "0";
const std::string RESET_PULSE = "+-";
// The RESET pulse that starts the entry, the first attempt but for its first edge, and the codes
// read after it.
const std::string FIRST_ATTEMPT = RESET_PULSE + ENABLE_BITS.substr(1) + CODES_BITS;
// The second attempt, the codes read as the chip enters and again for -dd.
const std::string SECOND_ATTEMPT = ENABLE_BITS + CODES_BITS + CODES_BITS;
// -d traces the register probes of the search: LPT0's, where there is no port, and LPT1's where
// the cable is on a port's registers or on the GPIO lines behind them.
const std::string PROBE_OF_LPT0 = "LPT0 (0x3bc): status=0xff\n\tstatus=0xff\n";
// The register probes -d prints: LPT0 twice with status 0xff, then LPT1 with the statuses of the
// port that has the cable.
const std::string PROBES_TO_LPT1 = PROBE_OF_LPT0 + "LPT1 (0x378): status=0x4f\n\tstatus=0x6f\n";
// The first enable comes back with 00 where 53 should echo (r3=0), and its codes read all zero.
// The second echoes ac 53, so the chip is enabled, the codes are read for the entry, and -dd reads
// 1e 93 01 again.
const std::string ENTERED_AT_THE_SECOND_ATTEMPT =
    "Sending the programming enable command\n"
    "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 00 00 00]\n"
    "r3=0 \n"
    "[cmd: 30 adr_hi: 00 adr_lo: 00 data: 00 -> 00 00 00 00]\n"
    "[cmd: 30 adr_hi: 00 adr_lo: 01 data: 00 -> 00 00 00 00]\n"
    "[cmd: 30 adr_hi: 00 adr_lo: 02 data: 00 -> 00 00 00 00]\n"
    "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
    "r3=53 \n"
    "Chip enabled \n" +
    test::CODES_TRACE +
    "Device codes:[cmd: 30 adr_hi: 00 adr_lo: 00 data: 00 -> 00 30 00 1e]\n"
    " 1e[cmd: 30 adr_hi: 00 adr_lo: 01 data: 00 -> 00 30 00 93]\n"
    " 93[cmd: 30 adr_hi: 00 adr_lo: 02 data: 00 -> 00 30 00 01]\n"
    " 01\n";

// With the target one rising edge behind, the parallel port, the GPIO lines and the FTDI adapter
// each add one SCK pulse with MOSI low between attempts. The SPI controller pulses RESET instead.
// The SPI and FTDI cases print only LPT0's probe before the cable is found.
INSTANTIATE_TEST_SUITE_P(
    out_of_step, HardwareProgram,
    ::testing::Values(
        ProgramCase("parallel_port_gives_one_extra_sck_pulse")
            .ports({{0, 0x378}})
            .chip_misses_sck_rises(1)
            .run({"-d", "-dd"})
            .ends(PROBES_TO_LPT1 + "Found LPT1 (I/O base 0x378)\n" + ENTERED_AT_THE_SECOND_ATTEMPT,
                  "", 0)
            .chip_sees(FIRST_ATTEMPT + EXTRA_SCK_PULSE + SECOND_ATTEMPT),
        ProgramCase("gpio_lines_give_one_extra_sck_pulse")
            .on_gpio_chip(PI_SPI_PINS)
            .chip_misses_sck_rises(1)
            .run({"-d", "-dd"})
            .ends(PROBES_TO_LPT1 + FOUND_GPIO + ENTERED_AT_THE_SECOND_ATTEMPT, "", 0)
            .chip_sees(FIRST_ATTEMPT + EXTRA_SCK_PULSE + SECOND_ATTEMPT),
        // The controller moves whole bytes: a RESET pulse restarts the chip's framing instead.
        ProgramCase("spi_controller_pulses_reset_instead")
            .on_spidev(PI_SPI)
            .chip_misses_sck_rises(1)
            .run({"-d", "-dd"})
            .ends(PROBE_OF_LPT0 + FOUND_SPI + ENTERED_AT_THE_SECOND_ATTEMPT, "", 0)
            .chip_sees(FIRST_ATTEMPT + RESET_PULSE + SECOND_ATTEMPT),
        ProgramCase("ftdi_adapter_gives_one_extra_sck_pulse")
            .on_ftdi(FT232R, {ft232r("A10K3XQJ")})
            .chip_misses_sck_rises(1)
            .run({"-d", "-dd"})
            .ends(PROBE_OF_LPT0 + FOUND_FTDI + ENTERED_AT_THE_SECOND_ATTEMPT, "", 0)
            .chip_sees(FIRST_ATTEMPT + EXTRA_SCK_PULSE + SECOND_ATTEMPT)),
    test::CaseName());

// Every part of the programmer's table behind each cable, the whole program started as its main
// starts it: the cases of tests/part_cases.h, as lptprog-sim runs them on the bench. Each run is
// a death test's child, which works in the case's folder and saves the chip as a chip file once
// the program has ended; the next run starts from that chip.
enum class PartCaseKind { BURN, MENU, LOCK };

using CablePartCase = std::tuple<CableKind, const char*, PartCaseKind>;

// Indexed by PartCaseKind's value, so its order must stay BURN, MENU, LOCK.
const char* const CASE_NAMES[] = {
    "erase_burn_save_codes_and_last_cells_leave_exactly_the_expected_chip",
    "menu_rows_leave_exactly_the_expected_chip",
    "lock_bits_leave_the_memories_and_warn_where_the_lock_byte_is_read"};

// Prints the case kind by its name in gtest's failure messages.
void PrintTo(PartCaseKind case_kind, std::ostream* out)
{
    *out << CASE_NAMES[static_cast<int>(case_kind)];
}

// The parallel cable's texts, but for the line that says where the cable was found.
std::string as_on(CableKind kind, std::string text)
{
    // The bench texts are the parallel cable's, so they pass unchanged for it.
    if (kind == CableKind::PARALLEL_PORT) return text;
    // Replaces every FOUND line with the cable's own found line, searching again from the start
    // after each change.
    for (std::size_t at; (at = text.find(test::FOUND)) != std::string::npos;) {
        text.replace(at, test::FOUND.size(), test::found_line(kind));
    }
    return text;
}

// Runs each of the case's program runs in turn on one host and scratch folder, each in its own
// death-test child. The chip each child saves at exit is loaded back and given to the next run's
// cable; at the end the files and the last chip are compared.
void run_on_fake_host(const PartCase& c, CableKind kind)
{
    const test::ScratchFolder dir;
    FakeHost host{dir.path(), nullptr};
    // One parallel port at 0x378 is always there, so the search behaves the same whatever cable is
    // chosen.
    host.add_port(0, 0x378);
    host.ioctl_ns = 100;
    // A clock read of a microsecond: every wait lasts as long on the host's clock, in far fewer
    // turns of its loop, which keeps the burn of the largest flash short.
    host.clock_read_ns = 1000;
    for (const auto& [name, contents] : c.files_before) test::write_file(dir.file(name), contents);
    const std::string out_path = dir.file("stdout");
    const std::string err_path = dir.file("stderr");
    // A global that save_chip_at_exit reads in the child to know where to write the chip.
    chip_file_at_exit = dir.file("left.chip");
    // The chip carried between runs; each child starts from the one the previous child left.
    bench::Chip chip = c.chip_before;
    for (const PartRun& run : c.runs) {
        // A fresh cable per run, built from the chip as it now stands; `chip_at_exit` points the
        // exit handler at this cable's chip.
        CableOnFakeHost cable{host, kind, chip};
        chip_at_exit = &cable.chip();
        // The run's typed answers, fed to the program as stdin for the menu cases.
        test::write_file(dir.file("answers"), run.input);
        std::vector<std::string> args = {"lptprog"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        // The handler is registered inside the child, so it saves the chip only when the program
        // ends there. If the folder or stdin cannot be set up, _Exit(98) skips every handler and
        // no chip file is written, and the exit check fails.
        EXPECT_EXIT(
            {
                std::atexit(save_chip_at_exit);
                if (::chdir(dir.path().c_str()) != 0 ||
                    std::freopen(dir.file("answers").c_str(), "r", stdin) == nullptr) {
                    std::_Exit(98);
                }
                StartingUser user(host, false);
                test::start_on_fake_host(host, user, std::move(args), out_path, err_path,
                                         &cable.ftdi);
            },
            ::testing::ExitedWithCode(run.status), "");
        EXPECT_EQ(test::read_file(out_path), as_on(kind, run.out));
        EXPECT_EQ(test::read_file(err_path), as_on(kind, run.err));
        std::string error;
        // Fatal here, since later runs and the final compare would start from a chip that was not
        // saved.
        ASSERT_TRUE(bench::load_chip_file(chip_file_at_exit, chip, error)) << error;
        // Only runs that set lock bits check them after that run.
        if (run.lock_bits) {
            EXPECT_EQ(chip.lock_bits, *run.lock_bits);
        }
    }
    // Each file the case names must hold exactly the expected contents; the name is printed on a
    // mismatch.
    for (const auto& [name, contents] : c.files_after) {
        EXPECT_EQ(test::read_file(dir.file(name)), contents) << name;
    }
    EXPECT_EQ(chip, c.chip_after);
}

class PartOnCable : public ::testing::TestWithParam<CablePartCase> {};

TEST_P(PartOnCable, runs_as_on_the_bench)
{
    // Picks the case builder by kind; each returns the PartCase for `part` that run_on_fake_host
    // plays on cable `kind`.
    const auto [kind, part, case_kind] = GetParam();
    switch (case_kind) {
        case PartCaseKind::BURN:
            return run_on_fake_host(test::burn_case(part), kind);
        case PartCaseKind::MENU:
            return run_on_fake_host(test::menu_case(part), kind);
        case PartCaseKind::LOCK:
            return run_on_fake_host(test::lock_case(part), kind);
    }
}

// As Ftdi_ATtiny85_menu_rows_leave_exactly_the_expected_chip.
std::string cable_part_name(const ::testing::TestParamInfo<CablePartCase>& info)
{
    // Joins cable name, part and case name with underscores into one test name.
    const auto [kind, part, case_kind] = info.param;
    return std::string(test::cable_name(kind)) + "_" + part + "_" +
           CASE_NAMES[static_cast<int>(case_kind)];
}

// Every combination of the four cables, every part of programmer_parts and the three case kinds.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartOnCable,
    ::testing::Combine(::testing::Values(CableKind::PARALLEL_PORT, CableKind::GPIO, CableKind::SPI,
                                         CableKind::FTDI),
                       ::testing::ValuesIn(programmer_parts()),
                       ::testing::Values(PartCaseKind::BURN, PartCaseKind::MENU,
                                         PartCaseKind::LOCK)),
    cable_part_name);

}  // namespace
}  // namespace lptprog
