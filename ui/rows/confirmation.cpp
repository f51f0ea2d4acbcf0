#include "ui/rows/confirmation.h"

#include <cstdio>

namespace lptprog {

bool confirmed(Console& console)
{
    std::printf("Are you sure (Y/N)? ");
    char answer[LINE_BUF_SIZE + 1] = {};
    if (!console.read_line(answer, LINE_BUF_SIZE)) return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

}  // namespace lptprog
