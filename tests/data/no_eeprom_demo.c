/* A program without EEPROM data (no EEMEM), built by avr-gcc at test time: its ELF file and the
   Intel HEX of its .eeprom hold nothing for the EEPROM, which -le leaves as it is. */
#include <avr/io.h>

int main(void)
{
    DDRB = 0xFF;
    for (;;) {
        ++PORTB;
    }
}
