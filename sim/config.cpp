#include "sim/config.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "port/bad_value.h"
#include "port/clock_setting.h"

namespace bench {
namespace {

constexpr char PART_VARIABLE[] = "LPTPROG_SIM_PART";
constexpr char CHIP_VARIABLE[] = "LPTPROG_SIM_CHIP";
constexpr char CABLE_VARIABLE[] = "LPTPROG_SIM_CABLE";
constexpr char FAULT_VARIABLE[] = "LPTPROG_SIM_FAULT";
constexpr char VCD_VARIABLE[] = "LPTPROG_SIM_VCD";
constexpr char CLOCK_VARIABLE[] = "LPTPROG_SIM_CLOCK";

constexpr int LPT_COUNT = 3;
constexpr int SYNC_ATTEMPTS = 8;
// A write cycle 100 times the part's is one that never ends for any programmer.
constexpr unsigned MAX_WRITE_CYCLE_PERCENT = 10000;

std::string value_of(const EnvLookup& env, const char* variable)
{
    const char* value = env(variable);
    return value != nullptr ? value : "";
}

// Splits a comma-separated list; false when an entry is empty.
bool split_list(const std::string& text, std::vector<std::string>& entries)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        entries.push_back(text.substr(start, comma - start));
        if (entries.back().empty()) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The whole text must be a decimal number or 0x followed by hexadecimal digits, at most limit.
bool parse_number(const std::string& text, unsigned limit, unsigned& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const unsigned base = hex ? 16 : 10;
    const std::size_t first = hex ? 2 : 0;
    if (text.size() <= first) return false;
    std::uint64_t number = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = base;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        }
        if (digit >= base) return false;
        number = number * base + digit;
        if (number > limit) return false;
    }
    value = static_cast<unsigned>(number);
    return true;
}

bool parse_cables(const std::string& text, std::vector<int>& ports, std::string& error)
{
    ports.clear();
    if (text == "none") return true;
    std::vector<std::string> entries;
    if (!split_list(text, entries)) {
        error = lptprog::bad_value(CABLE_VARIABLE, text, "an entry of the list is empty");
        return false;
    }
    for (const std::string& entry : entries) {
        if (entry.size() != 1 || entry[0] < '0' || entry[0] >= '0' + LPT_COUNT) {
            error = lptprog::bad_value(CABLE_VARIABLE, entry,
                                       "LPT numbers are 0, 1 and 2, or none alone");
            return false;
        }
        const int port = entry[0] - '0';
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) {
            error = lptprog::bad_value(CABLE_VARIABLE, entry, "LPT" + entry + " is listed twice");
            return false;
        }
        ports.push_back(port);
    }
    return true;
}

bool parse_part(const std::string& text, const Part*& part, std::string& error)
{
    part = find_part(text);
    if (part != nullptr) return true;
    error = lptprog::bad_value(PART_VARIABLE, text, "the parts are " + part_names());
    return false;
}

bool parse_fault(const std::string& entry, bool& sync_seen, BenchConfig& out, std::string& error)
{
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals);
    const std::string argument = equals == std::string::npos ? "" : entry.substr(equals + 1);
    unsigned number = 0;
    if (entry == "no-target") {
        out.no_target = true;
    } else if (name == "sync" && equals != std::string::npos) {
        if (!parse_number(argument, SYNC_ATTEMPTS, number) || number < 1) {
            error = lptprog::bad_value(FAULT_VARIABLE, entry, "sync takes 1 to 8");
            return false;
        }
        if (sync_seen) {
            error = lptprog::bad_value(FAULT_VARIABLE, entry, "sync is given twice");
            return false;
        }
        sync_seen = true;
        out.target_faults.sync_attempt = static_cast<int>(number);
    } else if (name == "stuck-flash" && equals != std::string::npos) {
        const unsigned last = out.part->flash_words - 1;
        if (!parse_number(argument, last, number)) {
            error =
                lptprog::bad_value(FAULT_VARIABLE, entry,
                                   "stuck-flash takes a word address 0 to " + std::to_string(last));
            return false;
        }
        out.target_faults.stuck_flash.set(number);
    } else if (name == "stuck-eeprom" && equals != std::string::npos) {
        const unsigned last = out.part->eeprom_bytes - 1;
        if (!parse_number(argument, last, number)) {
            error = lptprog::bad_value(
                FAULT_VARIABLE, entry,
                "stuck-eeprom takes a byte address 0 to " + std::to_string(last));
            return false;
        }
        out.target_faults.stuck_eeprom.set(number);
    } else if (name == "codes" && equals != std::string::npos) {
        const bool hex = argument.size() == 8 && argument[0] == '0' &&
                         (argument[1] == 'x' || argument[1] == 'X');
        if (!hex || !parse_number(argument, 0xFFFFFF, number)) {
            error = lptprog::bad_value(FAULT_VARIABLE, entry,
                                       "codes takes three bytes as 0x and six hex digits");
            return false;
        }
        out.target_faults.device_codes = {{static_cast<std::uint8_t>(number >> 16),
                                           static_cast<std::uint8_t>(number >> 8),
                                           static_cast<std::uint8_t>(number)}};
    } else if (name == "write-cycle" && equals != std::string::npos) {
        if (!parse_number(argument, MAX_WRITE_CYCLE_PERCENT, number) || number < 1) {
            error = lptprog::bad_value(FAULT_VARIABLE, entry, "write-cycle takes 1 to 10000 (%)");
            return false;
        }
        out.target_faults.write_cycle_percent = number;
    } else {
        error = lptprog::bad_value(FAULT_VARIABLE, entry,
                                   "faults are no-target, sync=N, stuck-flash=A, stuck-eeprom=A, "
                                   "codes=C and write-cycle=P");
        return false;
    }
    return true;
}

bool parse_faults(const std::string& text, BenchConfig& out, std::string& error)
{
    if (text.empty()) return true;
    std::vector<std::string> entries;
    if (!split_list(text, entries)) {
        error = lptprog::bad_value(FAULT_VARIABLE, text, "an entry of the list is empty");
        return false;
    }
    bool sync_seen = false;
    for (const std::string& entry : entries) {
        if (!parse_fault(entry, sync_seen, out, error)) return false;
    }
    return true;
}

}  // namespace

bool parse_bench_config(const EnvLookup& env, BenchConfig& out, std::string& error)
{
    BenchConfig config;
    // The part first: the faults' addresses are checked against its memories.
    const std::string part = value_of(env, PART_VARIABLE);
    if (!part.empty() && !parse_part(part, config.part, error)) return false;
    config.chip_path = value_of(env, CHIP_VARIABLE);
    config.vcd_path = value_of(env, VCD_VARIABLE);
    const std::string cables = value_of(env, CABLE_VARIABLE);
    if (!cables.empty() && !parse_cables(cables, config.cable_ports, error)) return false;
    if (!parse_faults(value_of(env, FAULT_VARIABLE), config, error)) return false;
    const std::string clock = value_of(env, CLOCK_VARIABLE);
    if (!clock.empty()) {
        const std::optional<std::uint64_t> hz =
            lptprog::parse_clock_setting(CLOCK_VARIABLE, clock, error);
        if (!hz) return false;
        config.xtal_hz = *hz;
    }
    // One file cannot hold both: the waveform would overwrite the chip, or the chip the waveform.
    if (!config.vcd_path.empty() && config.vcd_path == config.chip_path) {
        error =
            lptprog::bad_value(VCD_VARIABLE, config.vcd_path, "the same file as LPTPROG_SIM_CHIP");
        return false;
    }
    out = std::move(config);
    return true;
}

}  // namespace bench
