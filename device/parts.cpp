#include "device/part.h"

namespace lptprog {

namespace {

// Datasheet waits of the ATmega8515, ATmega8535 and ATmega8: no ready/busy poll, so flash and
// EEPROM are polled by value, and a busy cell reads 0xFF.
constexpr WaitTimes CLASSIC_MEGA_WAITS = {4500, 9000, 9000, 4500};
// The ATmega48/88/168/328 family: EEPROM 3.6 ms.
constexpr WaitTimes MEGA_X8_WAITS = {4500, 3600, 9000, 4500};
// ATtiny25/45/85 and 24/44/84: the later datasheets' 9 ms erase, the earlier ones said 4 ms.
constexpr WaitTimes TINY_WAITS = {4500, 4000, 9000, 4500};

constexpr BusyValues READS_FF = {0xFF, 0xFF};

const Part PARTS[] = {
    // Its writes have always been timed by the -x delay units; 0xFF and 0x7F are not polled.
    {"AT90S8515",
     {0x1E, 0x93, 0x01},
     4096,
     0,
     512,
     0,
     false,
     {0, 0, 0, 0},
     {0xFF, 0x7F},
     {0xFF, 0x7F},
     LockEncoding::AT90S},
    // A busy flash byte reads 0xFF; a busy EEPROM byte 0x00, then 0xFF.
    {"AT90S8535",
     {0x1E, 0x93, 0x03},
     4096,
     0,
     512,
     0,
     false,
     {9000, 20000, 20000, 20000},
     READS_FF,
     {0x00, 0xFF},
     LockEncoding::AT90S},
    // No EEPROM page in serial programming: byte writes only.
    {"ATmega8515",
     {0x1E, 0x93, 0x06},
     4096,
     32,
     512,
     0,
     false,
     CLASSIC_MEGA_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATmega8535",
     {0x1E, 0x93, 0x08},
     4096,
     32,
     512,
     0,
     false,
     CLASSIC_MEGA_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATmega8",
     {0x1E, 0x93, 0x07},
     4096,
     32,
     512,
     0,
     false,
     CLASSIC_MEGA_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATmega88",
     {0x1E, 0x93, 0x0A},
     4096,
     32,
     512,
     4,
     true,
     MEGA_X8_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATmega88P",
     {0x1E, 0x93, 0x0F},
     4096,
     32,
     512,
     4,
     true,
     MEGA_X8_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATtiny85",
     {0x1E, 0x93, 0x0B},
     4096,
     32,
     512,
     4,
     true,
     TINY_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
    {"ATtiny84",
     {0x1E, 0x93, 0x0C},
     4096,
     32,
     512,
     4,
     true,
     TINY_WAITS,
     READS_FF,
     READS_FF,
     LockEncoding::LOCK_BYTE},
};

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

const Part& part_for(const DeviceCodes& codes)
{
    const Part* part = find_part(codes);
    return part != nullptr ? *part : default_part();
}

bool unreadable_codes(const DeviceCodes& codes)
{
    return codes == DeviceCodes{0x00, 0x00, 0x00} || codes == DeviceCodes{0xFF, 0xFF, 0xFF} ||
           codes == READ_LOCKED_CODES;
}

}  // namespace lptprog
