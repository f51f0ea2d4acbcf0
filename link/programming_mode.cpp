#include "link/programming_mode.h"

#include <cstdio>

#include "link/cable.h"
#include "link/exchange.h"
#include "port/port.h"
#include "process/debug_mode.h"
#include "process/end_program.h"

namespace lptprog {

std::uint16_t chip_enabled = 0;

namespace {

constexpr int ENABLE_ATTEMPTS = 10;
constexpr std::uint8_t PROGRAMMING_ENABLE[4] = {0xAC, 0x53, 0x00, 0x00};
constexpr std::uint8_t CHIP_ERASE[4] = {0xAC, 0x80, 0x00, 0x00};

void send(const std::uint8_t (&instruction)[4])
{
    send_instruction(instruction[0], instruction[1], instruction[2], instruction[3]);
}

}  // namespace

void enable_programming()
{
    if (port_base == 0) port_base = find_cable(lpt_number);
    if (chip_enabled) return;
    if (debug_mode) std::printf("Sending the programming enable command\n");
    port_write(port_base, 0x00);
    port_delay(20);
    port_write(port_base, RESET);
    port_delay(20);
    port_write(port_base, 0x00);
    port_delay(20);
    for (int attempt = 1; attempt <= ENABLE_ATTEMPTS; ++attempt) {
        send(PROGRAMMING_ENABLE);
        port_delay(4);
        if (debug_mode) std::printf("r3=%x \n", r3);
        // The chip answers one byte late, so the echo of 0x53 arrives with the third byte.
        if (r3 == PROGRAMMING_ENABLE[1]) {
            if (debug_mode) std::printf("Chip enabled \n");
            chip_enabled = 1;
            return;
        }
        // One extra clock moves a chip that is out of step by one bit towards the byte frame.
        port_write(port_base, SCK);
        port_delay(4);
        port_write(port_base, 0x00);
        port_delay(4);
    }
    std::printf("Chip can not be enabled...\n");
    port_write(port_base, 0x00);
    end_program(1);
}

void chip_erase()
{
    std::printf("Sending the chip ERASE command\n");
    send(CHIP_ERASE);
    port_delay(20);
    // The erase cycle ends only when RESET is released.
    port_write(port_base, RESET);
    port_delay(20);
    chip_enabled = 0;
    enable_programming();
}

void reset_programming_mode_state()
{
    chip_enabled = 0;
}

}  // namespace lptprog
