#include "device/read_back.h"

#include <algorithm>

#include "device/prog_mem_byte.h"
#include "link/exchange.h"

namespace lptprog {

std::size_t read_back(Link& link, const std::vector<ExpectedByte>& bytes)
{
    const std::size_t batch = link.batch_limit();
    for (std::size_t start = 0; start < bytes.size(); start += batch) {
        const std::size_t end = std::min(bytes.size(), start + batch);
        std::vector<Instruction> reads;
        for (std::size_t i = start; i < end; ++i) reads.push_back(bytes[i].read);
        const std::vector<Answer> answers = send_batch(link, reads);
        for (std::size_t i = start; i < end; ++i) {
            const std::uint8_t read = answers[i - start][3];
            if (read == bytes[i].value && !link.failed()) continue;
            report_failed_write(link, bytes[i].memory_name, bytes[i].address, read, bytes[i].value);
            return i;
        }
    }
    return bytes.size();
}

}  // namespace lptprog
