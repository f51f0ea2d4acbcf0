#!/usr/bin/env bash
# The demo on the simulated bench: erase the chip, show its device codes, program SOS.ROM and
# SOS.EEP (see SOS.ASM), list the start of both memories, save them back and compare; then, where
# avr-gcc is installed, compile the same program from SOS.c and program both memories from its
# ELF file as it is.
# Usage: demo.sh PROGRAM EXAMPLES_DIR WORK_DIR (WORK_DIR is made afresh).
set -euo pipefail
program=$1
examples=$2
work=$3

rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$examples/SOS.ROM" "$examples/SOS.EEP" .
# The bench keeps the chip in this file from one run to the next, as the silicon keeps it.
export LPTPROG_SIM_CHIP="$work/chip.sim"

step() {
    printf '\n== %s\n$ lptprog-sim %s\n' "$1" "${*:2}"
    "$program" "${@:2}"
}

step "Erase the chip" -ce
step "Device codes: 1e 93 01 is the AT90S8515 (4096 words of flash, 512 bytes of EEPROM)" -dd
step "Program SOS.ROM into program memory and SOS.EEP into the EEPROM" -lp SOS.ROM -le SOS.EEP
step "List the start of both memories" -dp 0 23 -de 0 31
step "Save both memories back" -sp saved.rom -se saved.eep

printf '\n== Compare what was saved with what was programmed\n'
cmp SOS.ROM saved.rom
echo "saved.rom and SOS.ROM are the same (-sp saves up to the last programmed word)"
size=$(wc -c <SOS.EEP)
cmp -n "$size" SOS.EEP saved.eep
echo "saved.eep begins with SOS.EEP"
# -se saves all 512 bytes; the ones that SOS.EEP does not name are erased.
not_erased=$(tail -c +$((size + 1)) saved.eep | grep -c -v ':ff' || true)
if [ "$not_erased" -ne 0 ]; then
    echo "saved.eep holds $not_erased bytes beyond SOS.EEP that are not erased" >&2
    exit 1
fi
echo "and the rest of saved.eep is erased EEPROM (ff)"

printf '\n== From avr-gcc to the chip: compile SOS.c, the same program in C\n'
if ! command -v avr-gcc >/dev/null; then
    echo "avr-gcc is not installed (apt-get install gcc-avr avr-libc): this part is left out"
    exit 0
fi
echo '$ avr-gcc -mmcu=at90s8515 -Os -o SOS.elf SOS.c'
avr-gcc -mmcu=at90s8515 -Os -o SOS.elf "$examples/SOS.c"
step "Program both memories from the ELF file, as the compiler wrote it" -ce -lp SOS.elf -le SOS.elf
step "The EEPROM holds the rhythm of SOS.EEP again, from the ELF file's .eeprom section" -de 0 31
