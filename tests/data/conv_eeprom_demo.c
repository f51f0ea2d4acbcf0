/* A program with initialised EEPROM and RAM data for the AT90S8515, built by avr-gcc at test
   time: lptprog-conv takes its flash and .eeprom sections to the chip on the bench and back. */
#include <avr/eeprom.h>
#include <avr/io.h>
#include <stdint.h>

/* One object, so that the linker cannot reorder its parts. */
struct settings {
    uint8_t greeting[8];
    uint16_t magic;
};
struct settings EEMEM settings = {"lptprog", 0xBEEF};
/* Only 16-bit data: .data stays of even length, as srec_cat's word formats need. */
volatile uint16_t counter = 0x1234;

int main(void)
{
    DDRB = 0xFF;
    for (;;) {
        PORTB = eeprom_read_byte(&settings.greeting[counter % (sizeof settings.greeting - 1)]);
        ++counter;
    }
}
