// lptprog-conv: from the Intel HEX of today's AVR tools to the programmer's ROM and EEP files and
// back, and comparing images in any of these formats.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conv/compare.h"
#include "conv/image_file.h"
#include "device/part.h"
#include "image/byte_image.h"
#include "image/memory_kind.h"
#include "process/reporter.h"

namespace {

using lptprog::conv::CONV_NAME;

// Kept apart from 1, which --compare answers when the images differ.
constexpr int STATUS_USAGE = 2;
constexpr int STATUS_FAILED = 1;
constexpr int STATUS_DIFFERENT = 1;
// A file that --compare cannot read or refuses: no answer to the question, like cmp's trouble.
constexpr int STATUS_COMPARE_TROUBLE = 2;

// On the error stream after a usage error, on standard output when asked for with --help.
void print_usage(lptprog::Reporter& reporter, lptprog::ReportLevel level)
{
    reporter.report(level,
                    "Usage: %s [-e] [-p PART] IN OUT\n"
                    "       %s [-e] [-p PART] --compare A B\n"
                    "Converts Intel HEX to a ROM file (program memory) or, with -e, an EEP file\n"
                    "(EEPROM), or such a file to Intel HEX: the input's content decides which.\n"
                    "--compare: status 0 when A and B, in any of these formats, hold the same\n"
                    "image, 1 when they differ.\n"
                    "-p: the part whose memory the images must fit, by its name (ATmega328P);\n"
                    "the %s without it.\n",
                    CONV_NAME, CONV_NAME, lptprog::default_part().name);
}

int usage(lptprog::Reporter& reporter)
{
    print_usage(reporter, lptprog::ReportLevel::ERROR);
    return STATUS_USAGE;
}

// A name that is no part of the table, with the names that are.
int unknown_part(lptprog::Reporter& reporter, const char* name)
{
    std::string names;
    for (const lptprog::Part* part : lptprog::all_parts()) {
        names += names.empty() ? "" : ", ";
        names += part->name;
    }
    reporter.error("%s: unknown part \"%s\" (the parts are %s)\n", CONV_NAME, name, names.c_str());
    return STATUS_USAGE;
}

// Two names of one file: the same name, a hard link or a symbolic link.
bool same_file(const char* first, const char* second)
{
    struct stat first_info {};
    struct stat second_info {};
    return ::stat(first, &first_info) == 0 && ::stat(second, &second_info) == 0 &&
           S_ISREG(first_info.st_mode) && first_info.st_dev == second_info.st_dev &&
           first_info.st_ino == second_info.st_ino;
}

int convert(lptprog::Reporter& reporter, const lptprog::DeviceMemory& memory, const char* input,
            const char* output)
{
    using lptprog::conv::FileFormat;
    // The output would replace the input, in the other format: the file as it was would be lost.
    if (same_file(input, output)) {
        reporter.error("%s: %s and %s are the same file\n", CONV_NAME, input, output);
        return STATUS_FAILED;
    }
    const auto loaded = lptprog::conv::load_image(memory, input, reporter);
    if (!loaded) return STATUS_FAILED;
    // The toolchains' files become the programmer's, the programmer's become Intel HEX.
    const FileFormat format = loaded->format == lptprog::InputFormat::MEMORY_FILE
                                  ? FileFormat::INTEL_HEX
                                  : FileFormat::MEMORY_FILE;
    return lptprog::conv::save_image(memory, format, loaded->image, output, reporter)
               ? 0
               : STATUS_FAILED;
}

int compare(lptprog::Reporter& reporter, const lptprog::DeviceMemory& memory, const char* first,
            const char* second)
{
    const auto first_image = lptprog::conv::load_image(memory, first, reporter);
    if (!first_image) return STATUS_COMPARE_TROUBLE;
    const auto second_image = lptprog::conv::load_image(memory, second, reporter);
    if (!second_image) return STATUS_COMPARE_TROUBLE;
    const auto differences =
        lptprog::conv::find_differences(memory, first_image->image, second_image->image);
    const std::string report = lptprog::conv::comparison_report(memory, first, second, differences);
    reporter.note("%s", report.c_str());
    return differences.empty() ? 0 : STATUS_DIFFERENT;
}

}  // namespace

int main(int argc, char** argv)
{
    lptprog::Reporter reporter;
    bool eeprom = false;
    bool comparing = false;
    const char* part_name = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-e") == 0 && !eeprom && files.empty()) {
            eeprom = true;
        } else if (std::strcmp(arg, "-p") == 0 && part_name == nullptr && files.empty() &&
                   i + 1 < argc) {
            part_name = argv[++i];
        } else if (std::strcmp(arg, "--compare") == 0 && !comparing && files.empty()) {
            comparing = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            print_usage(reporter, lptprog::ReportLevel::NOTE);
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            reporter.note("%s %s\n", CONV_NAME, LPTPROG_VERSION);
            return 0;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage(reporter);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return usage(reporter);
    const lptprog::Part* part =
        part_name != nullptr ? lptprog::find_part_named(part_name) : &lptprog::default_part();
    if (part == nullptr) return unknown_part(reporter, part_name);
    // An image that fits the default part may still be meant for another.
    if (part_name == nullptr) {
        reporter.note("Checked against the %s; -p PART picks another part\n", part->name);
    }

    const lptprog::DeviceMemory memory = lptprog::device_memory(
        eeprom ? lptprog::MemoryKind::FILE_EEPROM : lptprog::MemoryKind::FILE_PROGRAM, *part);
    const int status = comparing ? compare(reporter, memory, files[0], files[1])
                                 : convert(reporter, memory, files[0], files[1]);
    // The report may still sit in the buffer: a full disk must not pass for a success.
    if (std::fflush(stdout) != 0) {
        reporter.error("%s: %s\n", CONV_NAME, std::strerror(errno));
        return comparing ? STATUS_COMPARE_TROUBLE : STATUS_FAILED;
    }
    return status;
}
