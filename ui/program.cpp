#include "ui/program.h"

#include "link/programming_mode.h"
#include "process/end_program.h"

namespace lptprog {

void Program::end(int status) const
{
    end_program(status == 0 && run_failed_ ? 1 : status);
}

void enter_programming_mode(Program& program)
{
    if (!enable_programming(program.link)) program.end(1);
}

}  // namespace lptprog
