// Which of the chip's two memories a whole-memory operation works on: a load, a save, a burn, an
// alteration, a listing.
#pragma once

namespace lptprog {

// The names come from the ROM and EEP files, the first of these operations, but they name the
// memory, not a file: a burn of the image range, an alteration or a read into the image is of
// kind FILE_PROGRAM or FILE_EEPROM whether a file takes part or not.
// FILE_PROGRAM: program memory (flash), one image word per program word; its file is the ROM
// file. FILE_EEPROM: the EEPROM, one image word per byte, the byte in its low half; its file is
// the EEP file. A single byte instruction names its byte by MemoryType instead (prog_mem_byte.h).
enum class MemoryKind { FILE_PROGRAM, FILE_EEPROM };

}  // namespace lptprog
