; SOS.ROM: blinks an LED in the rhythm that SOS.EEP holds, on an AT90S8515 (4096 words of flash,
; 512 bytes of EEPROM, device codes 1e 93 01) clocked at 4 MHz.
;
; Wiring: an LED with a resistor from PB0 (pin 1) to ground.
; SOS.EEP: each byte is how long the LED keeps its state after a toggle, in 10 ms ticks; a byte 0
; starts the rhythm over. The data blinks S O S in Morse code: dots of 200 ms, dashes of 600 ms.
;
; Assembled by hand; the column "word" is what SOS.ROM holds at each address.

.device AT90S8515
.equ DDRB  = 0x17
.equ PORTB = 0x18
.equ EECR  = 0x1C
.equ EEDR  = 0x1D
.equ EEARL = 0x1E
.equ EEARH = 0x1F

.cseg
.org 0
                                ; address  word
reset:  ldi  r16, 0x01          ; 000000   e001
        out  DDRB, r16          ; 000001   bb07   PB0 drives the LED
        ldi  r17, 0x01          ; 000002   e011   the LED's bit, for toggling
start:  clr  r30                ; 000003   27ee   r31:r30 = EEPROM address 0
        clr  r31                ; 000004   27ff
next:   out  EEARH, r31         ; 000005   bbff
        out  EEARL, r30         ; 000006   bbee
        sbi  EECR, 0            ; 000007   9ae0   EERE: the byte is in EEDR when the CPU goes on
        in   r18, EEDR          ; 000008   b32d   r18 = ticks to wait
        tst  r18                ; 000009   2322
        breq start              ; 00000a   f3c1   0 ends the rhythm
        adiw r30, 1             ; 00000b   9631
        in   r16, PORTB         ; 00000c   b308
        eor  r16, r17           ; 00000d   2701
        out  PORTB, r16         ; 00000e   bb08   toggle the LED
tick:   ldi  r24, 0x10          ; 00000f   e180   r25:r24 = 10000
        ldi  r25, 0x27          ; 000010   e297
wait:   sbiw r24, 1             ; 000011   9701   2 cycles
        brne wait               ; 000012   f7f1   2 cycles: 10000 x 4 cycles = 10 ms at 4 MHz
        dec  r18                ; 000013   952a
        brne tick               ; 000014   f7d1
        rjmp next               ; 000015   cfef
