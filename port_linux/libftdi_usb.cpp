#include "port_linux/libftdi_usb.h"

#include <ftdi.h>

namespace lptprog {
namespace {

constexpr int NO_CONTEXT = -12;

}  // namespace

LibFtdiUsb::~LibFtdiUsb()
{
    if (context_ != nullptr) ftdi_free(context_);
}

ftdi_context* LibFtdiUsb::context()
{
    if (context_ == nullptr) {
        context_ = ftdi_new();
        // Port A carries the bit-bang pins on every chip, and is the only port of most.
        if (context_ != nullptr) ftdi_set_interface(context_, INTERFACE_A);
    }
    if (context_ == nullptr) error_ = "ftdi_new() failed";
    return context_;
}

int LibFtdiUsb::find_all(int vendor, int product, std::vector<std::string>& serials)
{
    ftdi_context* const ftdi = context();
    if (ftdi == nullptr) return NO_CONTEXT;
    ftdi_device_list* list = nullptr;
    int result = ftdi_usb_find_all(ftdi, &list, vendor, product);
    for (ftdi_device_list* entry = list; result >= 0 && entry != nullptr; entry = entry->next) {
        char serial[128] = {};
        // Only an adapter that cannot be opened ends the listing: one without a serial number
        // is listed without it.
        if (ftdi_usb_get_strings(ftdi, entry->dev, nullptr, 0, nullptr, 0, serial, sizeof serial) ==
            -4) {
            result = -4;
        }
        serials.emplace_back(serial);
    }
    ftdi_list_free(&list);
    return result;
}

int LibFtdiUsb::open(const std::string& description)
{
    ftdi_context* const ftdi = context();
    if (ftdi == nullptr) return NO_CONTEXT;
    return ftdi_usb_open_string(ftdi, description.c_str());
}

FtdiChip LibFtdiUsb::chip()
{
    if (context_ == nullptr) return FtdiChip::OTHER;
    switch (context_->type) {
        case TYPE_R:
            return FtdiChip::FT232R;
        case TYPE_230X:
            return FtdiChip::FT_X;
        case TYPE_232H:
            return FtdiChip::FT232H;
        case TYPE_2232H:
            return FtdiChip::FT2232H;
        default:
            return FtdiChip::OTHER;
    }
}

int LibFtdiUsb::set_sync_bitbang(std::uint8_t outputs)
{
    return ftdi_set_bitmode(context_, outputs, BITMODE_SYNCBB);
}

int LibFtdiUsb::set_baudrate(int baudrate)
{
    return ftdi_set_baudrate(context_, baudrate);
}

int LibFtdiUsb::set_latency_timer(std::uint8_t milliseconds)
{
    return ftdi_set_latency_timer(context_, milliseconds);
}

int LibFtdiUsb::flush()
{
    return ftdi_tcioflush(context_);
}

int LibFtdiUsb::write(const std::uint8_t* data, int size)
{
    return ftdi_write_data(context_, data, size);
}

int LibFtdiUsb::read(std::uint8_t* data, int size)
{
    return ftdi_read_data(context_, data, size);
}

std::string LibFtdiUsb::error_string()
{
    if (context_ == nullptr) return error_;
    return ftdi_get_error_string(context_);
}

void LibFtdiUsb::close()
{
    if (context_ != nullptr) ftdi_usb_close(context_);
}

}  // namespace lptprog
