// The cables of the hardware programs on a fake host, each as LPT1 with a target behind it: the
// parallel port through ppdev, a board's GPIO lines, its SPI controller (RESET on a line of its
// GPIO chip) and an FTDI adapter; the variables that name them, the line that says where the
// search found each, and the way each fails in the middle of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "sim/chip.h"
#include "tests/fake_cable.h"
#include "tests/fake_ftdi.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/fake_spidev.h"
#include "tests/program_texts.h"

namespace lptprog::test {

enum class CableKind { PARALLEL_PORT, GPIO, SPI, FTDI };

// As a test's name takes it: "ParallelPort", "Gpio", "Spi", "Ftdi".
inline const char* cable_name(CableKind kind)
{
    switch (kind) {
        case CableKind::GPIO:
            return "Gpio";
        case CableKind::SPI:
            return "Spi";
        case CableKind::FTDI:
            return "Ftdi";
        case CableKind::PARALLEL_PORT:
            break;
    }
    return "ParallelPort";
}

inline void PrintTo(CableKind kind, std::ostream* out)
{
    *out << cable_name(kind);
}

// A Raspberry Pi's SPI pins, RESET on line 25, as the GPIO cable takes them.
inline const std::string PI_SPI_PINS = "chip=gpiochip0,reset=25,sck=11,mosi=10,miso=9";
// Its SPI controller, RESET on the same line.
inline const std::string PI_SPI = "device=spidev0.0,chip=gpiochip0,reset=25";
// Any FT232R on the bus.
inline const std::string FT232R = "device=i:0x0403:0x6001";

// Beside the port's FOUND: the lines, the controller and the adapter have no I/O base.
inline const std::string FOUND_GPIO = "Found LPT1 (GPIO gpiochip0)\n";
inline const std::string FOUND_SPI = "Found LPT1 (SPI spidev0.0)\n";
inline const std::string FOUND_FTDI = "Found LPT1 (FTDI FT232R A10K3XQJ)\n";

inline const std::string& found_line(CableKind kind)
{
    switch (kind) {
        case CableKind::GPIO:
            return FOUND_GPIO;
        case CableKind::SPI:
            return FOUND_SPI;
        case CableKind::FTDI:
            return FOUND_FTDI;
        case CableKind::PARALLEL_PORT:
            break;
    }
    return FOUND;
}

// "{dev}" in a text stands for the host's /dev, "{dir}" for the test's directory.
inline std::string with_paths(std::string text, const std::string& dev, const std::string& dir)
{
    for (const auto& [mark, path] :
         {std::pair<std::string, std::string>{"{dev}", dev}, {"{dir}", dir}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), path);
        }
    }
    return text;
}

inline FakeFtdi::Adapter ft232r(const std::string& serial)
{
    FakeFtdi::Adapter adapter;
    adapter.serial = serial;
    return adapter;
}

// The cable of `kind` on `host`, whose parallel port 0 at 0x378 must be there already and keeps
// the cable only when it is the kind; the variable that names any other cable is set. The target
// starts from `chip`. It hangs on the host's devices, so it stays where it was made.
class CableOnFakeHost {
public:
    CableOnFakeHost(FakeHost& host, CableKind kind, const bench::Chip& chip)
        : ftdi(host, &target_), kind_(kind), host_(host), port_cable_(chip), target_(chip)
    {
        FakeHost::Parport& parport = host.parports.at(0);
        parport.wiring = kind == CableKind::PARALLEL_PORT ? &port_cable_ : nullptr;
        if (kind == CableKind::GPIO) host.variables["LPTPROG_GPIO"] = PI_SPI_PINS;
        if (kind == CableKind::SPI) host.variables["LPTPROG_SPI"] = PI_SPI;
        if (kind == CableKind::FTDI) {
            host.variables["LPTPROG_FTDI"] = FT232R;
            ftdi.adapters = {ft232r("A10K3XQJ")};
        }
        // The SPI cable's RESET is a line of the GPIO chip beside the controller.
        if (kind == CableKind::GPIO || kind == CableKind::SPI) gpio_chip.emplace(host, 0, &target_);
        if (kind == CableKind::SPI) spidev.emplace(host, 0, 0, &target_);
    }
    CableOnFakeHost(const CableOnFakeHost&) = delete;
    CableOnFakeHost& operator=(const CableOnFakeHost&) = delete;

    // Those of the kind; the bus is there for every kind, with an adapter only for its own.
    FakeFtdi ftdi;
    std::optional<FakeGpioChip> gpio_chip;
    std::optional<FakeSpidev> spidev;

    // The chip as the target holds it now.
    const bench::Chip& chip() const
    {
        return kind_ == CableKind::PARALLEL_PORT ? port_cable_.chip() : target_.chip();
    }

    // The cable fails after this many calls of the kind that moves its lines: data-register
    // writes on the port (its claim lost), calls that set or get the GPIO chip's lines (the chip
    // gone), messages on the SPI device (unbound from its controller), writes to the adapter
    // (unplugged).
    void fails_after(std::uint64_t calls)
    {
        switch (kind_) {
            case CableKind::PARALLEL_PORT:
                host_.claim_lost_after_data_writes = calls;
                break;
            case CableKind::GPIO:
                gpio_chip->removed_after_calls = calls;
                break;
            case CableKind::SPI:
                spidev->removed_after_messages = calls;
                break;
            case CableKind::FTDI:
                ftdi.unplugged_after_writes = calls;
                break;
        }
    }

private:
    CableKind kind_;
    FakeHost& host_;
    CableOnFakePort port_cable_;
    TargetOnPins target_;
};

}  // namespace lptprog::test
