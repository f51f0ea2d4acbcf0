#include "device/part.h"

#include <strings.h>

#include "device/memory_map.h"

namespace lptprog {

namespace {

// What the parts of one family share beyond their signature and sizes.
struct Family {
    bool ready_busy_poll;
    WaitTimes waits;
    BusyValues flash_busy;
    BusyValues eeprom_busy;
    LockEncoding lock;
    bool echoes_enable;
};

struct Sizes {
    std::uint32_t flash_words;
    std::uint32_t page_words;
    std::uint32_t eeprom_bytes;
    std::uint32_t eeprom_page_bytes;
};

constexpr Part part(const char* name, DeviceCodes signature, Sizes sizes, const Family& family,
                    FuseFamily fuses)
{
    return {name,
            signature,
            sizes.flash_words,
            sizes.page_words,
            sizes.eeprom_bytes,
            sizes.eeprom_page_bytes,
            family.ready_busy_poll,
            family.waits,
            family.flash_busy,
            family.eeprom_busy,
            family.lock,
            family.echoes_enable,
            fuses,
            false};
}

constexpr Part keeping_original_behaviour(Part row)
{
    row.keeps_original_behaviour = true;
    return row;
}

constexpr BusyValues READS_FF = {0xFF, 0xFF};
// Where no busy value is documented the ready/busy poll decides; these are never consulted.
constexpr BusyValues NOT_POLLED = READS_FF;

// Its writes have always been timed by the -x delay units; 0xFF and 0x7F are not polled.
constexpr Family AT90S8515_FAMILY = {false,        {0, 0, 0, 0},        {0xFF, 0x7F},
                                     {0xFF, 0x7F}, LockEncoding::AT90S, true};
// A busy flash byte reads 0x7F; a busy EEPROM byte P1 then P2 (0x80, 0x7F).
constexpr Family AT90S2313_FAMILY = {false,        {9000, 9000, 20000, 0}, {0x7F, 0x7F},
                                     {0x80, 0x7F}, LockEncoding::AT90S,    true};
// A busy flash byte reads 0xFF; a busy EEPROM byte 0x00, then 0xFF. No echo of the enable.
constexpr Family AT90S1200_FAMILY = {false,        {9000, 9000, 20000, 0}, READS_FF,
                                     {0x00, 0xFF}, LockEncoding::AT90S,    false};
// The AT90S8535 and AT90S4433 read as the AT90S1200 does while busy, and take longer.
constexpr Family AT90S8535_FAMILY = {false,        {9000, 20000, 20000, 20000}, READS_FF,
                                     {0x00, 0xFF}, LockEncoding::AT90S,         true};
// ATmega8515, 8535, 8, 16 and 32: no ready/busy poll, so flash and EEPROM are polled by value,
// and a busy cell reads 0xFF.
constexpr Family VALUE_POLLED_MEGA = {false,    {4500, 9000, 9000, 4500}, READS_FF,
                                      READS_FF, LockEncoding::LOCK_BYTE,  true};
// The ATmega48/88/168/328 family: EEPROM 3.6 ms.
constexpr Family MEGA_X8 = {true,       {4500, 3600, 9000, 4500}, NOT_POLLED,
                            NOT_POLLED, LockEncoding::LOCK_BYTE,  true};
// ATmega164P/324P/644P/1284P: the datasheets' 9 ms chip erase proved too short in practice;
// 55 ms covers every chip. The ATmega1284P's 3.6 ms EEPROM write is covered by 9 ms.
constexpr Family MEGA_X4 = {true,       {4500, 9000, 55000, 9000}, NOT_POLLED,
                            NOT_POLLED, LockEncoding::LOCK_BYTE,   true};
// The ATtinies: the later datasheets' 9 ms erase, the earlier ones said 4 ms.
constexpr Family TINY = {true,       {4500, 4000, 9000, 4500}, NOT_POLLED,
                         NOT_POLLED, LockEncoding::LOCK_BYTE,  true};

constexpr Part PARTS[] = {
    keeping_original_behaviour(part("AT90S8515", {0x1E, 0x93, 0x01}, {4096, 0, 512, 0},
                                    AT90S8515_FAMILY, FuseFamily::NONE)),
    part("AT90S8535", {0x1E, 0x93, 0x03}, {4096, 0, 512, 0}, AT90S8535_FAMILY,
         FuseFamily::AT90S8535),
    part("AT90S2313", {0x1E, 0x91, 0x01}, {1024, 0, 128, 0}, AT90S2313_FAMILY, FuseFamily::NONE),
    part("AT90S1200", {0x1E, 0x90, 0x01}, {512, 0, 64, 0}, AT90S1200_FAMILY, FuseFamily::NONE),
    part("AT90S4433", {0x1E, 0x92, 0x03}, {2048, 0, 256, 0}, AT90S8535_FAMILY,
         FuseFamily::AT90S4433),
    // No EEPROM page instructions on the classic ATmegas: byte writes only.
    part("ATmega8515", {0x1E, 0x93, 0x06}, {4096, 32, 512, 0}, VALUE_POLLED_MEGA,
         FuseFamily::ATMEGA8515),
    part("ATmega8535", {0x1E, 0x93, 0x08}, {4096, 32, 512, 0}, VALUE_POLLED_MEGA,
         FuseFamily::ATMEGA8515),
    part("ATmega8", {0x1E, 0x93, 0x07}, {4096, 32, 512, 0}, VALUE_POLLED_MEGA, FuseFamily::ATMEGA8),
    part("ATmega16", {0x1E, 0x94, 0x03}, {8192, 64, 512, 0}, VALUE_POLLED_MEGA,
         FuseFamily::ATMEGA16),
    part("ATmega32", {0x1E, 0x95, 0x02}, {16384, 64, 1024, 0}, VALUE_POLLED_MEGA,
         FuseFamily::ATMEGA16),
    part("ATmega48", {0x1E, 0x92, 0x05}, {2048, 32, 256, 4}, MEGA_X8, FuseFamily::ATMEGA48),
    part("ATmega48P", {0x1E, 0x92, 0x0A}, {2048, 32, 256, 4}, MEGA_X8, FuseFamily::ATMEGA48),
    part("ATmega88", {0x1E, 0x93, 0x0A}, {4096, 32, 512, 4}, MEGA_X8, FuseFamily::ATMEGA88),
    part("ATmega88P", {0x1E, 0x93, 0x0F}, {4096, 32, 512, 4}, MEGA_X8, FuseFamily::ATMEGA88),
    part("ATmega168", {0x1E, 0x94, 0x06}, {8192, 64, 512, 4}, MEGA_X8, FuseFamily::ATMEGA88),
    part("ATmega168P", {0x1E, 0x94, 0x0B}, {8192, 64, 512, 4}, MEGA_X8, FuseFamily::ATMEGA88),
    part("ATmega328", {0x1E, 0x95, 0x14}, {16384, 64, 1024, 4}, MEGA_X8, FuseFamily::ATMEGA328),
    part("ATmega328P", {0x1E, 0x95, 0x0F}, {16384, 64, 1024, 4}, MEGA_X8, FuseFamily::ATMEGA328),
    part("ATmega164P", {0x1E, 0x94, 0x0A}, {8192, 64, 512, 4}, MEGA_X4, FuseFamily::ATMEGA164P),
    part("ATmega324P", {0x1E, 0x95, 0x08}, {16384, 64, 1024, 4}, MEGA_X4, FuseFamily::ATMEGA164P),
    part("ATmega644P", {0x1E, 0x96, 0x0A}, {32768, 128, 2048, 8}, MEGA_X4, FuseFamily::ATMEGA164P),
    part("ATmega1284P", {0x1E, 0x97, 0x05}, {65536, 128, 4096, 8}, MEGA_X4, FuseFamily::ATMEGA164P),
    part("ATtiny13", {0x1E, 0x90, 0x07}, {512, 16, 64, 4}, TINY, FuseFamily::ATTINY13),
    part("ATtiny25", {0x1E, 0x91, 0x08}, {1024, 16, 128, 4}, TINY, FuseFamily::ATTINY85),
    part("ATtiny45", {0x1E, 0x92, 0x06}, {2048, 32, 256, 4}, TINY, FuseFamily::ATTINY85),
    part("ATtiny85", {0x1E, 0x93, 0x0B}, {4096, 32, 512, 4}, TINY, FuseFamily::ATTINY85),
    part("ATtiny24", {0x1E, 0x91, 0x0B}, {1024, 16, 128, 4}, TINY, FuseFamily::ATTINY84),
    part("ATtiny44", {0x1E, 0x92, 0x07}, {2048, 32, 256, 4}, TINY, FuseFamily::ATTINY84),
    part("ATtiny84", {0x1E, 0x93, 0x0C}, {4096, 32, 512, 4}, TINY, FuseFamily::ATTINY84),
    // The ATtiny2313A answers the same codes.
    part("ATtiny2313", {0x1E, 0x91, 0x0A}, {1024, 16, 128, 4}, TINY, FuseFamily::ATTINY2313),
};

// Every address of every part fits the 16 address bits an instruction carries, and the memory
// image holds each memory whole.
constexpr bool addresses_fit()
{
    for (const Part& p : PARTS) {
        if (p.flash_words > MEM_IMAGE_WORDS || p.eeprom_bytes > MEM_IMAGE_WORDS) return false;
    }
    return true;
}
static_assert(addresses_fit());

// The default part is the one whose behaviour has always been the program's, and only it.
constexpr bool only_the_default_keeps_original_behaviour()
{
    for (const Part& p : PARTS) {
        if (p.keeps_original_behaviour != (&p == &PARTS[0])) return false;
    }
    return true;
}
static_assert(only_the_default_keeps_original_behaviour());

}  // namespace

const Part& default_part()
{
    return PARTS[0];
}

const Part* find_part(const DeviceCodes& codes)
{
    for (const Part& part : PARTS) {
        if (part.signature == codes) return &part;
    }
    return nullptr;
}

const Part* find_part_named(const char* name)
{
    for (const Part& part : PARTS) {
        if (strcasecmp(part.name, name) == 0) return &part;
    }
    return nullptr;
}

std::vector<const Part*> all_parts()
{
    std::vector<const Part*> parts;
    for (const Part& part : PARTS) parts.push_back(&part);
    return parts;
}

std::vector<DeviceCodes> codes_entering_without_echo()
{
    std::vector<DeviceCodes> codes;
    for (const Part& part : PARTS) {
        if (!part.echoes_enable) codes.push_back(part.signature);
    }
    return codes;
}

bool unreadable_codes(const DeviceCodes& codes)
{
    return codes == DeviceCodes{0x00, 0x00, 0x00} || codes == DeviceCodes{0xFF, 0xFF, 0xFF} ||
           codes == READ_LOCKED_CODES;
}

}  // namespace lptprog
