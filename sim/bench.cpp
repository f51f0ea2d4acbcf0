#include "sim/bench.h"

#include <utility>

#include "port/cable_wiring.h"
#include "sim/chip_file.h"

namespace bench {
namespace {

constexpr std::uint8_t CONTROL_AT_POWER_UP = 0x0C;
// Nothing answers outside the three ports.
constexpr std::uint8_t EMPTY_BUS = 0xFF;

// Inputs float high; BUSY (bit 7) reads inverted.
constexpr std::uint8_t STATUS_NO_CABLE = 0x7F;
static_assert(lptprog::RESET == LINE_RESET && lptprog::SCK == LINE_SCK &&
              lptprog::MOSI == LINE_MOSI);

}  // namespace

Bench::Bench(const BenchConfig& config) : Bench(config, Chip(*config.part)) {}

Bench::Bench(const BenchConfig& config, const Chip& chip)
    : target_(chip, config.target_faults, config.xtal_hz)
{
    control_.fill(CONTROL_AT_POWER_UP);
    for (const int port : config.cable_ports) cable_.at(port) = true;
    if (!config.cable_ports.empty()) target_port_ = config.cable_ports.front();
    if (!config.no_target) miso_port_ = target_port_;
}

std::unique_ptr<Bench> Bench::open(const BenchConfig& config, std::string& error)
{
    Chip chip(*config.part);
    if (!config.chip_path.empty() && !load_chip_file(config.chip_path, chip, error)) {
        error = "LPTPROG_SIM_CHIP: " + error;
        return nullptr;
    }
    std::unique_ptr<VcdWriter> waveform;
    if (!config.vcd_path.empty()) {
        waveform = VcdWriter::open(config.vcd_path, error);
        if (!waveform) {
            error = "LPTPROG_SIM_VCD: " + error;
            return nullptr;
        }
    }
    auto bench = std::make_unique<Bench>(config, chip);
    bench->chip_path_ = config.chip_path;
    if (waveform) {
        if (bench->target_port_ == NO_PORT) {
            waveform->start(std::nullopt);
        } else {
            waveform->start(bench->cable_lines());
        }
        bench->waveform_ = std::move(waveform);
    }
    return bench;
}

// The port decode is the hot path: a delay loop is nothing but control-register reads.
int Bench::port_of(std::uint16_t address) const
{
    for (int port = 0; port < lptprog::LPT_COUNT; ++port) {
        if (static_cast<std::uint16_t>(address - lptprog::lpt_table[port]) <
            lptprog::PORT_REGISTERS)
            return port;
    }
    return NO_PORT;
}

std::uint8_t Bench::read(std::uint16_t address)
{
    ++now_;
    const int port = port_of(address);
    if (port == NO_PORT) return EMPTY_BUS;
    switch (address - lptprog::lpt_table[port]) {
        case lptprog::DATA_REGISTER:
            return data_[port];
        case lptprog::status_offset:
            return status(port);
        default:
            return control_[port];
    }
}

void Bench::write(std::uint16_t address, std::uint8_t value)
{
    ++now_;
    const int port = port_of(address);
    if (port == NO_PORT) return;
    switch (address - lptprog::lpt_table[port]) {
        case lptprog::DATA_REGISTER:
            write_data(port, value);
            return;
        case lptprog::status_offset:
            return;  // the status register is input only
        default:
            control_[port] = value;
            return;
    }
}

std::uint8_t Bench::status(int port) const
{
    if (!cable_[port]) return STATUS_NO_CABLE;
    // MISO floats high when no target drives it.
    return lptprog::cable_status(port != miso_port_ || target_.miso(), control_[port]);
}

void Bench::write_data(int port, std::uint8_t value)
{
    const std::uint8_t changed = (data_[port] ^ value) & lptprog::CABLE_OUTPUTS;
    data_[port] = value;
    if (port != target_port_ || changed == 0) return;
    if ((changed & lptprog::SCK) != 0) hold_sck_phase((value & lptprog::RESET) == 0);
    if (port == miso_port_) {
        // A write that moves RESET and SCK together is taken as RESET first.
        if ((changed & lptprog::RESET) != 0) target_.reset_edge((value & lptprog::RESET) != 0);
        if ((changed & lptprog::SCK) != 0) {
            if ((value & lptprog::SCK) != 0) {
                target_.sck_rising((value & lptprog::MOSI) != 0, now_ * 1000);
            } else {
                target_.sck_falling(now_ * 1000);
            }
        }
    }
    if (waveform_) waveform_->record(now_, cable_lines());
}

// As the real ports' pacer busy-waits: time passes within the access that moves SCK until the
// phase it ends has lasted its time. A phase during which RESET was released is not timed.
void Bench::hold_sck_phase(bool reset_held)
{
    if (phase_timed_) {
        const std::uint64_t due = phase_start_ + (sck_phase_ns_ + 999) / 1000;
        if (now_ < due) now_ = due;
    }
    phase_timed_ = reset_held;
    phase_start_ = now_;
}

std::uint8_t Bench::cable_lines() const
{
    const bool miso = target_port_ != miso_port_ || target_.miso();
    return static_cast<std::uint8_t>((data_[target_port_] & lptprog::CABLE_OUTPUTS) |
                                     (miso ? LINE_MISO : 0));
}

bool Bench::finish(std::string& error)
{
    bool ok = true;
    if (!chip_path_.empty()) {
        std::string reason;
        if (!save_chip_file(chip_path_, chip(), reason)) {
            error = "LPTPROG_SIM_CHIP: " + reason;
            ok = false;
        }
        chip_path_.clear();
    }
    if (waveform_) {
        std::string reason;
        if (!waveform_->close(now_, reason)) {
            error += (ok ? "" : "; ") + std::string("LPTPROG_SIM_VCD: ") + reason;
            ok = false;
        }
        waveform_.reset();
    }
    return ok;
}

}  // namespace bench
