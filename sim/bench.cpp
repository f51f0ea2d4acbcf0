#include "sim/bench.h"

#include <utility>

#include "sim/chip_file.h"

namespace lptprog::sim {
namespace {

constexpr std::uint16_t DATA_OFFSET = 0;
constexpr std::uint16_t STATUS_OFFSET = 1;
constexpr std::uint16_t PORT_SIZE = 3;
constexpr std::uint8_t CONTROL_AT_POWER_UP = 0x0C;
// Nothing answers outside the three ports.
constexpr std::uint8_t EMPTY_BUS = 0xFF;

// Inputs float high; BUSY (bit 7) reads inverted.
constexpr std::uint8_t STATUS_NO_CABLE = 0x7F;
// The cable leaves bits 0-3 and 6 floating high and ties BUSY so that it reads 0.
constexpr std::uint8_t STATUS_CABLE_IDLE = 0x4F;
constexpr std::uint8_t STATUS_MISO = 0x10;        // Select, pin 13
constexpr std::uint8_t STATUS_LOOP_BACK = 0x20;   // Paper End, pin 12
constexpr std::uint8_t CONTROL_LOOP_BACK = 0x02;  // Auto Feed, pin 14, inverted by the port

constexpr std::uint8_t DATA_RESET = 0x01;
constexpr std::uint8_t DATA_SCK = 0x02;
constexpr std::uint8_t DATA_MOSI = 0x04;
constexpr std::uint8_t DATA_LINES = DATA_RESET | DATA_SCK | DATA_MOSI;
static_assert(DATA_RESET == LINE_RESET && DATA_SCK == LINE_SCK && DATA_MOSI == LINE_MOSI);

}  // namespace

Bench::Bench(const BenchConfig& config, const Chip& chip) : target_(chip, config.target_faults)
{
    control_.fill(CONTROL_AT_POWER_UP);
    for (const int port : config.cable_ports) cable_.at(port) = true;
    if (!config.cable_ports.empty()) target_port_ = config.cable_ports.front();
    if (!config.no_target) miso_port_ = target_port_;
}

std::unique_ptr<Bench> Bench::open(const BenchConfig& config, std::string& error)
{
    Chip chip;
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
    for (int port = 0; port < static_cast<int>(LPT_BASES.size()); ++port) {
        if (static_cast<std::uint16_t>(address - LPT_BASES[port]) < PORT_SIZE) return port;
    }
    return NO_PORT;
}

std::uint8_t Bench::read(std::uint16_t address)
{
    ++now_;
    const int port = port_of(address);
    if (port == NO_PORT) return EMPTY_BUS;
    switch (address - LPT_BASES[port]) {
        case DATA_OFFSET:
            return data_[port];
        case STATUS_OFFSET:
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
    switch (address - LPT_BASES[port]) {
        case DATA_OFFSET:
            write_data(port, value);
            return;
        case STATUS_OFFSET:
            return;  // the status register is input only
        default:
            control_[port] = value;
            return;
    }
}

std::uint8_t Bench::status(int port) const
{
    if (!cable_[port]) return STATUS_NO_CABLE;
    std::uint8_t value = STATUS_CABLE_IDLE;
    // MISO floats high when no target drives it.
    if (port != miso_port_ || target_.miso()) value |= STATUS_MISO;
    // The loop-back wire returns control bit 1 as the port drives it on pin 14: inverted.
    if ((control_[port] & CONTROL_LOOP_BACK) == 0) value |= STATUS_LOOP_BACK;
    return value;
}

void Bench::write_data(int port, std::uint8_t value)
{
    const std::uint8_t changed = (data_[port] ^ value) & DATA_LINES;
    data_[port] = value;
    if (port != target_port_ || changed == 0) return;
    if (port == miso_port_) {
        // A write that moves RESET and SCK together is taken as RESET first.
        if ((changed & DATA_RESET) != 0) target_.reset_edge((value & DATA_RESET) != 0);
        if ((changed & DATA_SCK) != 0) {
            if ((value & DATA_SCK) != 0) {
                target_.sck_rising((value & DATA_MOSI) != 0, now_);
            } else {
                target_.sck_falling();
            }
        }
    }
    if (waveform_) waveform_->record(now_, cable_lines());
}

std::uint8_t Bench::cable_lines() const
{
    const bool miso = target_port_ != miso_port_ || target_.miso();
    return static_cast<std::uint8_t>((data_[target_port_] & DATA_LINES) | (miso ? LINE_MISO : 0));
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

}  // namespace lptprog::sim
