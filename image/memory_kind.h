// The memory kinds of the whole-memory operations: burning the image range and the ROM and EEP
// files.
#pragma once

namespace lptprog {

// Program memory: one image word per program word. EEPROM: one image word per byte, the byte
// in its low half.
enum class MemoryKind { FILE_PROGRAM, FILE_EEPROM };

}  // namespace lptprog
