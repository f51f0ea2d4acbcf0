#include "device/fuses.h"

#include "device/busy_wait.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr std::size_t LOW = 0;
constexpr std::size_t HIGH = 1;
constexpr std::size_t EXTENDED = 2;

constexpr FuseBit NO_FUSE = {LOW, 0x00};

constexpr FuseBit low_fuse(std::uint8_t mask)
{
    return {LOW, mask};
}

constexpr FuseBit high_fuse(std::uint8_t mask)
{
    return {HIGH, mask};
}

constexpr FuseLayout NO_FUSES = {0, {0x00, 0x00, 0x00}, NO_FUSE, NO_FUSE, NO_FUSE, NO_FUSE};
// The lock-bit read answers SPIEN in bit 5 and FSTRT in bit 0 beside the lock bits.
constexpr FuseLayout AT90S8535_FUSES = {
    1, {0x21, 0x00, 0x00}, low_fuse(0x20), NO_FUSE, NO_FUSE, NO_FUSE};
// SPIEN BODLEVEL BODEN CKSEL2..0 in bits 5..0.
constexpr FuseLayout AT90S4433_FUSES = {
    1, {0x3F, 0x00, 0x00}, low_fuse(0x20), NO_FUSE, NO_FUSE, NO_FUSE};
// High: S8515C (S8535C) WDTON SPIEN CKOPT EESAVE BOOTSZ1..0 BOOTRST; the ATmega16's OCDEN and
// JTAGEN sit where S8515C and WDTON are.
constexpr FuseLayout ATMEGA8515_FUSES = {2,       {0xFF, 0xFF, 0x00}, high_fuse(0x20), NO_FUSE,
                                         NO_FUSE, high_fuse(0x08)};
// RSTDISBL in bit 7 of the high byte.
constexpr FuseLayout ATMEGA8_FUSES = {2,       {0xFF, 0xFF, 0x00}, high_fuse(0x20), high_fuse(0x80),
                                      NO_FUSE, high_fuse(0x08)};
// High: RSTDISBL DWEN SPIEN ...; the extended byte has 1 bit (SELFPRGEN) or 3.
constexpr FuseLayout ATMEGA48_FUSES = {
    3, {0xFF, 0xFF, 0x01}, high_fuse(0x20), high_fuse(0x80), high_fuse(0x40), high_fuse(0x08)};
constexpr FuseLayout ATMEGA88_FUSES = {
    3, {0xFF, 0xFF, 0x07}, high_fuse(0x20), high_fuse(0x80), high_fuse(0x40), high_fuse(0x08)};
// High: OCDEN JTAGEN SPIEN ...: JTAG instead of debugWIRE, and RESET stays a reset.
constexpr FuseLayout ATMEGA164P_FUSES = {3,       {0xFF, 0xFF, 0x07}, high_fuse(0x20), NO_FUSE,
                                         NO_FUSE, high_fuse(0x08)};
// Low: SPIEN EESAVE WDTON CKDIV8 SUT1..0 CKSEL1..0. High: SELFPRGEN DWEN BODLEVEL1..0 RSTDISBL.
constexpr FuseLayout ATTINY13_FUSES = {
    2, {0xFF, 0x1F, 0x00}, low_fuse(0x80), high_fuse(0x01), high_fuse(0x08), low_fuse(0x40)};
// High: DWEN EESAVE SPIEN WDTON BODLEVEL2..0 RSTDISBL.
constexpr FuseLayout ATTINY2313_FUSES = {
    3, {0xFF, 0xFF, 0x01}, high_fuse(0x20), high_fuse(0x01), high_fuse(0x80), high_fuse(0x40)};

constexpr std::uint8_t READ_FUSE_LOW_OR_EXTENDED = 0x50;
constexpr std::uint8_t READ_LOCK_OR_FUSE_HIGH = 0x58;
// Second byte of a read: 0x00 the low fuse byte (or the lock byte), 0x08 the high or extended.
constexpr std::uint8_t SELECT_HIGH_OR_EXTENDED = 0x08;
constexpr std::uint8_t WRITE_FUSE = 0xAC;
// Page-mode parts: the second byte of a fuse write names the byte, the fourth carries it.
constexpr std::uint8_t WRITE_SELECT[MAX_FUSE_BYTES] = {0xA0, 0xA8, 0xA4};
// AT90S4433: `0xAC 101i iiii`, BODLEVEL BODEN CKSEL2..0 in the second byte.
constexpr std::uint8_t AT90S4433_WRITE = 0xA0;
constexpr std::uint8_t AT90S4433_WRITABLE = 0x1F;
// AT90S8535: `0xAC 1011 111F`, FSTRT in bit 0 of the second byte.
constexpr std::uint8_t AT90S8535_WRITE = 0xBE;
constexpr std::uint8_t AT90S8535_FSTRT = 0x01;

std::uint8_t read_fuse_byte(Link& link, FuseFamily family, std::size_t byte)
{
    switch (family) {
        case FuseFamily::AT90S8535:
            return send_instruction(link, READ_LOCK_OR_FUSE_HIGH, 0x00, 0x00, 0x00).r4;
        case FuseFamily::AT90S4433:
            return send_instruction(link, READ_FUSE_LOW_OR_EXTENDED, 0x00, 0x00, 0x00).r4;
        default:
            break;
    }
    if (byte == HIGH) {
        return send_instruction(link, READ_LOCK_OR_FUSE_HIGH, SELECT_HIGH_OR_EXTENDED, 0x00, 0x00)
            .r4;
    }
    return send_instruction(link, READ_FUSE_LOW_OR_EXTENDED,
                            byte == EXTENDED ? SELECT_HIGH_OR_EXTENDED : 0x00, 0x00, 0x00)
        .r4;
}

void send_fuse_byte(Link& link, FuseFamily family, std::size_t byte, std::uint8_t value)
{
    switch (family) {
        case FuseFamily::AT90S8535:
            send_instruction(link, WRITE_FUSE, AT90S8535_WRITE | (value & AT90S8535_FSTRT), 0x00,
                             0x00);
            return;
        case FuseFamily::AT90S4433:
            send_instruction(link, WRITE_FUSE, AT90S4433_WRITE | (value & AT90S4433_WRITABLE), 0x00,
                             0x00);
            return;
        default:
            send_instruction(link, WRITE_FUSE, WRITE_SELECT[byte], 0x00, value);
            return;
    }
}

}  // namespace

const FuseLayout& fuse_layout(FuseFamily family)
{
    switch (family) {
        case FuseFamily::NONE:
            return NO_FUSES;
        case FuseFamily::AT90S8535:
            return AT90S8535_FUSES;
        case FuseFamily::AT90S4433:
            return AT90S4433_FUSES;
        case FuseFamily::ATMEGA8515:
        case FuseFamily::ATMEGA16:
            return ATMEGA8515_FUSES;
        case FuseFamily::ATMEGA8:
            return ATMEGA8_FUSES;
        case FuseFamily::ATMEGA48:
        case FuseFamily::ATTINY85:
        case FuseFamily::ATTINY84:
            return ATMEGA48_FUSES;
        case FuseFamily::ATMEGA88:
        case FuseFamily::ATMEGA328:
            return ATMEGA88_FUSES;
        case FuseFamily::ATMEGA164P:
            return ATMEGA164P_FUSES;
        case FuseFamily::ATTINY13:
            return ATTINY13_FUSES;
        case FuseFamily::ATTINY2313:
            return ATTINY2313_FUSES;
    }
    return NO_FUSES;
}

const char* fuse_byte_name(std::size_t byte)
{
    static const char* const names[MAX_FUSE_BYTES] = {"low", "high", "extended"};
    return names[byte];
}

bool fuse_programmed(const FuseBytes& values, FuseBit fuse)
{
    return fuse.mask != 0 && (values[fuse.byte] & fuse.mask) == 0;
}

FuseBytes read_fuses(Link& link, const Part& part)
{
    const FuseLayout& layout = fuse_layout(part.fuses);
    FuseBytes values = {0xFF, 0xFF, 0xFF};
    for (std::size_t byte = 0; byte < layout.bytes; ++byte) {
        // What the answer holds beyond the fuses (the AT90S8535's lock bits) is of no interest.
        values[byte] = read_fuse_byte(link, part.fuses, byte) | ~layout.bits[byte];
    }
    return values;
}

void write_fuses(Link& link, const Part& part, const FuseBytes& values)
{
    for (std::size_t byte = 0; byte < fuse_layout(part.fuses).bytes; ++byte) {
        send_fuse_byte(link, part.fuses, byte, values[byte]);
        // Nothing shows when a fuse write is done; the part is deaf to the next one until then.
        wait_write_time(link, part.waits.fuse_us);
    }
}

bool fuse_byte_took(const FuseLayout& layout, std::size_t byte, std::uint8_t written,
                    std::uint8_t read)
{
    return ((written ^ read) & layout.bits[byte]) == 0;
}

std::vector<Lockout> lockouts(const FuseLayout& layout, const FuseBytes& now,
                              const FuseBytes& wanted)
{
    std::vector<Lockout> found;
    if (fuse_programmed(wanted, layout.rstdisbl)) found.push_back(Lockout::RSTDISBL);
    if (fuse_programmed(wanted, layout.dwen)) found.push_back(Lockout::DWEN);
    if (fuse_programmed(wanted, layout.spien) != fuse_programmed(now, layout.spien)) {
        found.push_back(Lockout::SPIEN);
    }
    return found;
}

}  // namespace lptprog
