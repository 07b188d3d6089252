#include "platform/gui/JpegImage.h"

#include "platform/TextLines.h"

#include <QScopeGuard>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace {

/// libjpeg's own answer to an error is to end the program. This one jumps back to Encode, since an exception must not
/// pass through C code.
struct ErrorHandler : jpeg_error_mgr {
    ErrorHandler() : jpeg_error_mgr()
    {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) {
            auto& handler = static_cast<ErrorHandler&>(*codec->err);
            handler.format_message(codec, handler.Message);
            std::longjmp(handler.WayOut, 1);
        };
    }

    std::jmp_buf WayOut{};
    char Message[JMSG_LENGTH_MAX]{};
};

/// False after an error. Because of the jump, nothing in here may have a destructor.
bool Encode(jpeg_compress_struct& codec, ErrorHandler& errors, const QImage& rgb, int quality, std::FILE* output)
{
    codec.err = &errors;
    if (setjmp(errors.WayOut) != 0)
        return false;

    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, output);
    codec.image_width = rgb.width();
    codec.image_height = rgb.height();
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);

    jpeg_start_compress(&codec, TRUE);
    for (int y = 0; y < rgb.height(); ++y) {
        auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(y)); // only read
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    return true;
}

} // namespace

void TJPEGImage::Assign(const QImage& bitmap)
{
    Bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    Compressed.clear();
}

void TJPEGImage::Compress()
{
    // A memory stream rather than libjpeg's memory destination, which loses track of its buffer after an error.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* output = open_memstream(&data, &size);
    if (!output)
        throw std::runtime_error("JPEG error: out of memory");

    ErrorHandler errors;
    jpeg_compress_struct codec{};
    const auto release = qScopeGuard([&] {
        jpeg_destroy_compress(&codec);
        std::fclose(output);
        std::free(data);
    });
    if (!Encode(codec, errors, Bitmap, CompressionQuality, output))
        throw std::runtime_error(std::string("JPEG error: ") + errors.Message);
    std::fflush(output);
    Compressed.assign(data, size);
}

void TJPEGImage::SaveToFile(const std::string& fileName)
{
    if (Compressed.empty())
        Compress();
    WriteFile(fileName, Compressed);
}
