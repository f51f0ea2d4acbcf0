// The GPIO cable's row in the cable table: its start.
#pragma once

#include <string>

#include "port_linux/cable_table.h"

namespace lptprog {

// The GPIO lines that LPTPROG_GPIO's `value` describes, in place of the parallel port of the LPT
// it names, the chip opened at once; the parallel-port cable's search over them and the ports
// beside them.
CableSearch* start_gpio_cable(const CableStart& start, const std::string& value,
                              std::string& error);

}  // namespace lptprog
