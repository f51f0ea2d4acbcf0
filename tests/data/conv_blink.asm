; A program for the AT90S8515, assembled by avra at test time. The I/O addresses are defined
; here rather than taken from an include file.
.device AT90S8515
.equ DDRB = 0x17
.equ PORTB = 0x18

.cseg
.org 0
        rjmp    start
start:
        ldi     r16, 0xFF
        out     DDRB, r16
loop:
        inc     r17
        out     PORTB, r17
        rjmp    loop
; An erased word inside the program, and a last word that is not erased.
table:
        .dw     0x1234, 0xABCD, 0xFFFF, 0x0001

.eseg
.org 0
greeting:
        .db     "lptprog", 0
; A gap of erased bytes, then the end of the EEPROM.
.org 0x1FE
        .db     0xA5, 0x5A
