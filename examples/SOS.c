/* SOS.c: the program of SOS.ASM in C, as today's AVR programs are written. It blinks an LED in
   the rhythm that the EEPROM holds, on an AT90S8515 clocked at 4 MHz; the EEPROM's bytes are
   those of SOS.EEP, and avr-gcc puts them into the ELF file's .eeprom section. Build and program
   both memories from the one file:

       avr-gcc -mmcu=at90s8515 -Os -o SOS.elf SOS.c
       lptprog -ce -lp SOS.elf -le SOS.elf

   Wiring: an LED with a resistor from PB0 (pin 1) to ground. */
#define F_CPU 4000000UL

#include <avr/eeprom.h>
#include <avr/io.h>
#include <stdint.h>
#include <util/delay.h>

/* Each byte is how long the LED keeps its state after a toggle, in 10 ms ticks; a byte 0 starts
   the rhythm over: S O S in Morse code, dots of 200 ms, dashes of 600 ms. */
static const uint8_t rhythm[] EEMEM = {20, 20, 20, 20, 20, 60, 60, 20, 60, 20,
                                       60, 60, 20, 20, 20, 20, 20, 140, 0};

int main(void)
{
    DDRB = _BV(PB0);
    for (;;) {
        for (const uint8_t* next = rhythm;; ++next) {
            uint8_t ticks = eeprom_read_byte(next);
            if (ticks == 0) break;
            PORTB ^= _BV(PB0);
            while (ticks-- > 0) _delay_ms(10);
        }
    }
}
