// The SPI cable's row in the cable table: its start.
#pragma once

#include <string>

#include "port_linux/cable_table.h"

namespace lptprog {

// The cable that LPTPROG_SPI's `value` describes, its device opened and RESET taken at once, as
// the LPT it names beside the host's parallel ports.
CableSearch* start_spi_cable(const CableStart& start, const std::string& value, std::string& error);

}  // namespace lptprog
