#include "device/programming_mode.h"

#include <algorithm>

#include "link/cable.h"
#include "link/exchange.h"
#include "link/sck_pace.h"
#include "port/access_pacer.h"
#include "port/target_clock.h"

namespace lptprog {

namespace {

// As many at the crawl, after a RESET pulse of its own: a slow chip may be out of step as far as a
// fast one.
constexpr int ENABLE_ATTEMPTS = 10;
constexpr std::uint64_t CRAWL_PHASE_NS = sck_phase_ns(CRAWL_CLOCK_HZ);
constexpr std::uint8_t PROGRAMMING_ENABLE[4] = {0xAC, 0x53, 0x00, 0x00};
constexpr std::uint8_t CHIP_ERASE[4] = {0xAC, 0x80, 0x00, 0x00};

// What keeps a chip from answering Programming Enable, for the operator to check, as the cable
// search names what keeps a port from being reached.
constexpr const char* NO_ANSWER_REASONS =
    "Check that the target has power and that its ground is joined to the cable's ground.\n"
    "Check the target's clock: the crystal or oscillator that its fuses select must be fitted "
    "and running, and a chip clocked below 1 MHz, or below LPTPROG_TARGET_CLOCK where that is "
    "set, needs LPTPROG_TARGET_CLOCK set to its clock.\n"
    "Check that the cable's RESET reaches the chip's RESET pin and that nothing on the board "
    "holds it high.\n"
    "Check the fuses: a chip with SPIEN unprogrammed, or with RSTDISBL or DWEN programmed, takes "
    "no serial programming until a high-voltage programmer restores them.\n";

Reply send(Link& link, const std::uint8_t (&instruction)[4])
{
    return send_instruction(link, instruction[0], instruction[1], instruction[2], instruction[3]);
}

void enabled(Link& link)
{
    link.reporter.trace("Chip enabled \n");
    link.chip_enabled = true;
}

// RESET pulsed and then held: the chip's serial interface starts afresh.
void reset_pulse(Link& link)
{
    assert_reset(link);
    port_delay(link, 20);
    link.release_reset();
    port_delay(link, 20);
    assert_reset(link);
    port_delay(link, 20);
}

// The codes the chip answers, unless the cable failed on the way.
std::optional<DeviceCodes> codes_read(Link& link)
{
    const DeviceCodes codes = read_device_codes(link);
    if (link.failed()) return std::nullopt;
    return codes;
}

// Up to `attempts` Programming Enable instructions at the pace in use; the codes once the chip
// has entered. None after the last attempt, or at once when the cable fails.
std::optional<DeviceCodes> attempt_entry(Link& link, const std::vector<DeviceCodes>& without_echo,
                                         int attempts)
{
    for (int attempt = 1; attempt <= attempts && !link.failed(); ++attempt) {
        const Reply reply = send(link, PROGRAMMING_ENABLE);
        port_delay(link, 4);
        if (link.failed()) break;
        link.reporter.trace("r3=%x \n", reply.r3);
        // The chip answers one byte late, so the echo of 0x53 arrives with the third byte.
        if (reply.r3 == PROGRAMMING_ENABLE[1]) {
            enabled(link);
            return codes_read(link);
        }
        // A chip that never echoes may have entered all the same. Its codes are read before the
        // extra clock below, which would put a chip in programming mode out of step.
        if (!without_echo.empty()) {
            const DeviceCodes codes = read_device_codes(link);
            if (link.failed()) break;
            if (std::find(without_echo.begin(), without_echo.end(), codes) != without_echo.end()) {
                enabled(link);
                return codes;
            }
        }
        // One extra clock moves a chip that is out of step by one bit towards the byte frame.
        link.resynchronise(std::uint64_t{4} * static_cast<std::uint64_t>(link.delay_factor) *
                           ACCESS_NS);
    }
    return std::nullopt;
}

}  // namespace

std::optional<DeviceCodes> enable_programming(Link& link,
                                              const std::vector<DeviceCodes>& without_echo)
{
    if (!locate_cable(link)) return std::nullopt;
    link.reporter.trace("Sending the programming enable command\n");
    reset_pulse(link);
    if (std::optional<DeviceCodes> codes = attempt_entry(link, without_echo, ENABLE_ATTEMPTS)) {
        return codes;
    }
    // A cable that failed has been reported: the chip was never asked.
    if (link.failed()) return std::nullopt;
    // A chip on a clock slower than the pace may still answer at a crawl, unless the operator
    // gave its clock or the pace is slower already.
    if (!link.pace_fixed && link.sck_phase_ns < CRAWL_PHASE_NS) {
        set_sck_pace(link, CRAWL_PHASE_NS, "the crawl, for a 32.768 kHz clock");
        reset_pulse(link);
        if (std::optional<DeviceCodes> codes = attempt_entry(link, without_echo, ENABLE_ATTEMPTS)) {
            return codes;
        }
        if (link.failed()) return std::nullopt;
    }
    link.reporter.note("Chip can not be enabled...\n");
    // The reasons follow the message on a terminal that shows both streams.
    link.reporter.flush();
    link.reporter.error("%s", NO_ANSWER_REASONS);
    assert_reset(link);
    return std::nullopt;
}

std::optional<DeviceCodes> chip_erase(Link& link, std::uint32_t erase_us,
                                      const std::vector<DeviceCodes>& without_echo)
{
    link.reporter.note("Sending the chip ERASE command\n");
    send(link, CHIP_ERASE);
    const std::uint64_t erased_ns = link.now_ns() + std::uint64_t{erase_us} * 1000;
    port_delay(link, 20);
    wait_until(link, erased_ns);
    // The erase cycle ends only when RESET is released.
    link.release_reset();
    port_delay(link, 20);
    link.chip_enabled = false;
    link.eeprom_erased = true;
    return enable_programming(link, without_echo);
}

}  // namespace lptprog
